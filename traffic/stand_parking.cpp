#include "traffic/stand_parking.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "foundation/geodesy.h"
#include "foundation/log.h"
#include "refdata/code_tables.h"
#include "traffic/engine_jobs.h"
#include "traffic/engine_services.h"
#include "traffic/ground_movement.h"
#include "traffic/known_samples.h"
#include "traffic/motion_math.h"
#include "traffic/park_airport.h"
#include "traffic/spawn.h"
#include "traffic/state.h"

namespace {
constexpr std::int32_t kFewestDriveTicks = 100;
constexpr std::int32_t kStopAfterTicks = 50;
constexpr double kNeighbourMargin = 1.1;
// Closer to the stand than this, or this close to its axis with its nose
// along it, the aircraft drives straight in.
constexpr double kStraightInM = 2.0;
constexpr double kOnAxisM = 1.0;
constexpr double kAlongAxisRad = 2.0 * kDegToRad;
// The nose comes round onto the stand's axis no closer to the stand than
// this, so it is all but round on its last metres.
constexpr double kShortestAxisLegM = 5.0;
// A nose's line that meets the axis closer ahead than this meets it where the aircraft is.
constexpr double kLeastAheadM = 0.5;
// Closer to the stand than this the aircraft is all but on it: it drives in
// as it points, coming round on the way or on the stand, not round an S.
constexpr double kWayInFromM = 12.0;
// Closer to a wait on a stand's axis than this, an S onto the axis would
// swing the nose out past the wait and back: the aircraft goes there straight.
constexpr double kStraightToAWaitM = 45.0;
// The legs of the two bends of an S, along the nose and back along the
// axis, chosen among these lengths (m) (the shortest for an S close in,
// whose middle would stray: see kMostStrayRad).
constexpr double kNoseLegsM[] = {1.0, 2.0, 3.0, 5.0, 8.0, 12.0};
constexpr double kAxisLegsM[] = {2.0, kShortestAxisLegM, 8.0, 12.0};
// Creeping, its nose's line meeting the stand's axis this far behind the stand or farther is
// its way in: the shortest of the axis legs above, less what the nose lags its curve by.
constexpr double kCreepsLeastBackM = 1.0;
// The way onto a stand points no farther than this outside the turn from
// the nose round to the stand's heading (an S close in, its middle steep
// across the axis): of the ways within it, the one that turns least (the
// quickest of those that turn about as little) is driven; where none is
// within, the one that strays least.
constexpr double kMostStrayRad = 25.0 * kDegToRad;
constexpr double kSameTurnRad = 5.0 * kDegToRad;
constexpr int kBendSteps = 32;
// A bend is given no more time than its turn takes this many times over at the category's rate.
constexpr double kCornerShare = 2.0;
// Parking from where its stream has stood quiet, the aircraft is towed or
// creeps onto the stand: its nose comes round no faster than this (rad a
// tick, 42 degrees a minute), as a standing aircraft is seen to stand, or
// as slowly as brings it onto the stand in the time it has.
constexpr double kQuietTurnRate = 42.0 * kDegToRad / 6000.0;
// Faster than this (kt) the aircraft rolls on along its way.
constexpr double kRollsOnKt = 5.0;

LiveAc* firstOnStand(std::int32_t standId) {
    for (LiveAc& aircraft : g_liveAcs)
        if (aircraft.standId == standId) return &aircraft;
    return nullptr;
}

std::string_view withoutLast(std::string_view text) { return text.empty() ? text : text.substr(0, text.size() - 1); }
bool endsWithGhostMark(std::string_view text) { return !text.empty() && text.back() == '_'; }

// The live aircraft standing on (or pushing back from) the adjacent stand
// together with the distance between the two stands, when its wings could
// reach the other stand at all; none when nothing stands there, the
// occupant is not active, or the adjacent stand has no position.
struct Neighbour {
    LiveAc* occupant;
    double distanceNm;
};
std::optional<Neighbour> activeNeighbour(std::int32_t adjacentId, const Stand& stand) {
    LiveAc* occupant = firstOnStand(adjacentId);
    if (occupant == nullptr) return std::nullopt;
    if (occupant->phase != AcPhase::parked && occupant->phase != AcPhase::pushing_back) return std::nullopt;
    if (occupant->lifeState != AcLifeState::active) return std::nullopt;
    const Stand* adjacent = adjacentId >= 1 ? gf_standById(adjacentId) : nullptr;
    if (adjacent == nullptr || (adjacent->latitude == 0.0 && adjacent->longitude == 0.0)) return std::nullopt;
    return Neighbour{occupant, gf_distanceNm(adjacent->latitude, adjacent->longitude, stand.latitude, stand.longitude)};
}

bool collides(const Neighbour& neighbour, const AcBase& aircraft) {
    return (hwsp(neighbour.occupant->modelKey.modelId) + hwsp(aircraft.modelKey.modelId)) * kNeighbourMargin >=
           neighbour.distanceNm;
}

// Metres north and east of where the aircraft is.
struct Flat {
    double north = 0.0, east = 0.0;
};
Flat ahead(const Flat& from, double heading, double metres) {
    return {from.north + metres * std::cos(heading), from.east + metres * std::sin(heading)};
}
Flat between(const Flat& a, const Flat& b) { return {(a.north + b.north) / 2.0, (a.east + b.east) / 2.0}; }
double wayOf(const Flat& from, const Flat& to) { return std::atan2(to.east - from.east, to.north - from.north); }
GeoPoint pointOf(const LiveAc& aircraft, const Flat& at) {
    return {aircraft.lat + at.north / kMetresPerDegreeLat, aircraft.lon + at.east / gf_metresPerDegreeLon(aircraft.lat)};
}

// A bend of the way onto the stand: the curve from `from` through `control`
// to `to`, leaving towards the control point and arriving from it.
struct Bend {
    Flat from, control, to;
};
Flat bendPoint(const Bend& b, double t) {
    const double u = 1.0 - t;
    return {u * u * b.from.north + 2.0 * u * t * b.control.north + t * t * b.to.north,
            u * u * b.from.east + 2.0 * u * t * b.control.east + t * t * b.to.east};
}
double bendWay(const Bend& b, double t) {
    const double u = 1.0 - t;
    return std::atan2(u * (b.control.east - b.from.east) + t * (b.to.east - b.control.east),
                      u * (b.control.north - b.from.north) + t * (b.to.north - b.control.north));
}

// How long a bend is, how far it turns the nose and the time it takes: at
// taxi speed, and slow enough that the nose comes round its sharpest part
// at `turnRate` (rad a tick: the category's); a quiet creep's nose comes
// round its whole turn at the creep's rate, slowing wherever the bend is
// sharp, and goes at its pace between.
struct BendShape {
    double lengthM = 0.0, turnRad = 0.0, ticks = 0.0, dueTicks = 0.0;
};
BendShape shapeOf(const Bend& b, double turnRate, double paceKt) {
    BendShape shape;
    double sharpest = 0.0;
    Flat last = b.from;
    double lastWay = bendWay(b, 0.0);
    for (int k = 1; k <= kBendSteps; ++k) {
        const double t = static_cast<double>(k) / kBendSteps;
        const Flat at = bendPoint(b, t);
        const double way = bendWay(b, t);
        const double metres = std::hypot(at.north - last.north, at.east - last.east);
        const double turn = std::fabs(gf_normaliseRad(way - lastWay));
        shape.lengthM += metres;
        shape.turnRad += turn;
        if (metres > 1e-9) sharpest = std::max(sharpest, turn / metres);
        last = at;
        lastWay = way;
    }
    const double metresPerTick = std::max(paceKt, 1.0) * kMetersPerNm / kTicksPerHour;
    shape.ticks = shape.dueTicks = shape.lengthM / metresPerTick;
    if (turnRate > 0.0 && turnRate <= kQuietTurnRate) {
        shape.ticks += shape.turnRad / turnRate;
    } else if (turnRate > 0.0) {
        shape.ticks = std::max(shape.ticks, shape.lengthM * sharpest / turnRate);
        // A bend sharp as a corner is driven at the pace of its whole turn,
        // slowing in the corner, not at a crawl all along.
        shape.dueTicks =
            std::max(shape.dueTicks, std::min(shape.lengthM * sharpest, kCornerShare * shape.turnRad) / turnRate);
    }
    return shape;
}

// The way onto the stand, leaving along the nose and ending along the
// stand's axis: one bend through the point where the nose's line meets the
// axis behind the stand, or an S of two bends where it meets none there
// (the nose along the axis beside it, level with the stand, or pointing
// away), through legs along the nose and back along the axis, whichever
// lengths bring the aircraft in soonest (onto a stand, turning least and
// keeping near the turn from its nose to the stand's heading).
struct WayIn {
    Bend first;
    std::optional<Bend> second;
    double ticks = 0.0, dueTicks = 0.0, turnRad = 0.0;
    double strayRad = 0.0;  // how far its way points outside the turn from the nose to the stand's heading
};
// How far the way points outside the turn from `from` round to `to` (the shorter way round).
double strayOutside(double way, double from, double to) {
    double span = gf_normaliseRad(to - from), off = gf_normaliseRad(way - from);
    if (span < 0.0) {
        span = -span;
        off = -off;
    }
    return off < 0.0 ? -off : off > span ? off - span : 0.0;
}
WayIn sBendsIn(const LiveAc& aircraft, const Flat& stand, double standHeading, double noseLegM, double axisLegM,
               double turnRate, double paceKt) {
    const Flat leaving = ahead(Flat{}, aircraft.heading, noseLegM);
    const Flat arriving = ahead(stand, standHeading, -axisLegM);
    const Flat mid = between(leaving, arriving);
    WayIn way{Bend{Flat{}, leaving, mid}, Bend{mid, arriving, stand}};
    const BendShape first = shapeOf(way.first, turnRate, paceKt), second = shapeOf(*way.second, turnRate, paceKt);
    way.ticks = first.ticks + second.ticks;
    way.dueTicks = first.dueTicks + second.dueTicks;
    way.turnRad = first.turnRad + second.turnRad;
    way.strayRad = strayOutside(wayOf(leaving, arriving), aircraft.heading, standHeading);
    return way;
}
std::optional<WayIn> oneBendIn(const LiveAc& aircraft, const Flat& stand, double standHeading, double turnRate,
                               double paceKt, double leastBackM = kShortestAxisLegM) {
    const double axisNorth = std::cos(standHeading), axisEast = std::sin(standHeading);
    const double noseNorth = std::cos(aircraft.heading), noseEast = std::sin(aircraft.heading);
    // The nose's line meets the axis `back` metres behind the stand, `along` ahead of the aircraft.
    const double det = noseNorth * axisEast - noseEast * axisNorth;
    if (std::fabs(det) < 1e-6) return std::nullopt;
    const double back = (noseNorth * stand.east - noseEast * stand.north) / det;
    const double along = (axisEast * stand.north - axisNorth * stand.east) / det;
    if (back < leastBackM || along < kLeastAheadM) return std::nullopt;
    WayIn way{Bend{Flat{}, ahead(stand, standHeading, -back), stand}, std::nullopt};
    const BendShape shape = shapeOf(way.first, turnRate, paceKt);
    way.ticks = shape.ticks;
    way.dueTicks = shape.dueTicks;
    way.turnRad = shape.turnRad;
    return way;
}
// Whether the way onto a stand is a better one than the other (see kMostStrayRad).
// A creep takes the quickest of the ways within: its time is its turn's at the creep's rate.
bool better(const WayIn& way, const WayIn& than, bool creeps) {
    const bool within = way.strayRad <= kMostStrayRad, thanWithin = than.strayRad <= kMostStrayRad;
    if (within != thanWithin) return within;
    if (!within) return way.strayRad < than.strayRad;
    if (creeps) return way.ticks < than.ticks;
    return way.turnRad < than.turnRad - kSameTurnRad ||
           (way.turnRad <= than.turnRad + kSameTurnRad && way.ticks < than.ticks);
}
WayIn chosenWayIn(const LiveAc& aircraft, const Flat& stand, double standHeading, double turnRate, double paceKt) {
    const bool creeps = turnRate < aircraft.turnRateBase;
    std::optional<WayIn> best = oneBendIn(aircraft, stand, standHeading, turnRate, paceKt);
    for (const double noseLegM : kNoseLegsM)
        for (const double axisLegM : kAxisLegsM) {
            const WayIn way = sBendsIn(aircraft, stand, standHeading, noseLegM, axisLegM, turnRate, paceKt);
            // (A wait on a stand's axis, short of the stand, goes the quickest way.)
            if (!best || (aircraft.phase == AcPhase::parking ? better(way, *best, creeps) : way.ticks < best->ticks))
                best = way;
        }
    return *best;
}

Flat standFromAircraft(const LiveAc& aircraft, const GeoPoint& stand) {
    return {(stand.lat - aircraft.lat) * kMetresPerDegreeLat,
            gf_lonDifference(aircraft.lon, stand.lon) * gf_metresPerDegreeLon(aircraft.lat)};
}

// Whether the aircraft drives straight in: on the stand's axis behind it
// with its nose along it.
bool straightIn(const LiveAc& aircraft, const Flat& stand, double standHeading) {
    const double axisNorth = std::cos(standHeading), axisEast = std::sin(standHeading);
    const double aside = stand.north * axisEast - stand.east * axisNorth;
    const double behind = stand.north * axisNorth + stand.east * axisEast;
    return behind > 0.0 && std::fabs(aside) < kOnAxisM &&
           std::fabs(gf_normaliseRad(aircraft.heading - standHeading)) < kAlongAxisRad;
}

void setBend(LiveAc& aircraft, const Bend& bend, double turnRad) {
    gf_setCurve(aircraft, pointOf(aircraft, bend.control), pointOf(aircraft, bend.to));
    aircraft.curve.angleDeg = turnRad * kRadToDeg;
}

// The pace (kt) the stream comes at along its queued samples to where it
// rests: the way onto the stand is driven as fast, so that the aircraft
// comes onto it as its stream arrives; the category's taxi speed at least
// (the creep onto a stand), taxi speed at most.
double paceToTheEnd(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    double nm = 0.0;
    for (std::size_t k = 1; k < queue.size(); ++k)
        nm += gf_distanceNm(gf_samplePoint(queue[k - 1]), gf_samplePoint(queue[k]));
    const double ticks = static_cast<double>(static_cast<std::int64_t>(queue.back().dueTick) - queue.front().dueTick);
    const double kt = ticks > 0.0 ? nm * kTicksPerHour / ticks : 0.0;
    return std::clamp(kt, aircraft.taxiSpeedKt, std::max(gf_taxiCeilingKt(aircraft.sizeCategory), aircraft.taxiSpeedKt));
}

// A free stand near where the stream rests that the aircraft may take: not
// the one reserved, nor the user's; none when none is.
const Stand* standToTake(const LiveAc& aircraft, const GeoPoint& rests, bool wide) {
    const Stand* found =
        g_engineServices.findStandNear(rests, aircraft, wide ? kParkWideSearchNm : kParkNarrowSearchNm, wide);
    if (found == nullptr) return nullptr;
    if (!g_reservedStand.empty() && g_reservedStand == found->name) return nullptr;
    if (found->name == g_engineServices.standNameAt(GeoPoint{g_userRef.lat, g_userRef.lon})) return nullptr;
    return found;
}
}  // namespace

void gf_takeStand(LiveAc& aircraft, const Stand& stand) {
    aircraft.standLat = stand.latitude;
    aircraft.standLon = stand.longitude;
    aircraft.standHeading = stand.heading;
    aircraft.standId = stand.standId;
    aircraft.standCargo = stand.cargo;
}

void try2Park(LiveAc& aircraft, bool wide, std::optional<GeoPoint> restsAt, std::int32_t onStandBy) {
    if (aircraft.samples.empty()) {
        gf_logMarked(fmt::format("{} empty sz?", "try2Park"));
        return;
    }
    const GeoPoint last = restsAt.value_or(gf_samplePoint(aircraft.samples.back()));
    // Searched here already, as widely or more: no stand has come free since
    // that the search would find (a narrow search first, as the aircraft
    // creeps to the end of its stream, leaves the wide one to do).
    if (gf_samePosition(last.lat, last.lon, aircraft.lastSearchLat, aircraft.lastSearchLon) &&
        (!wide || aircraft.lastSearchWide != 0))
        return;
    aircraft.lastSearchLat = last.lat;
    aircraft.lastSearchLon = last.lon;
    aircraft.lastSearchWide = wide ? 1 : 0;
    const Stand* found = standToTake(aircraft, last, wide);
    if (found == nullptr) return;
    const Stand stand = *found;
    const double paceKt = paceToTheEnd(aircraft);
    if (LiveAc* occupant = firstOnStand(stand.standId);
        occupant != nullptr && occupant != &aircraft && occupant->phase == AcPhase::parked &&
        occupant->lifeState == AcLifeState::active) {
        gf_log(fmt::format("{:8}: {:8} removed, {} wants to park there", stand.name, occupant->callsign,
                           aircraft.callsign));
        removeAircraftFromSim(*occupant);
    }
    for (const std::int32_t adjacentId : stand.adjacentIds) lf_removeAdjacentColliding(adjacentId, aircraft, stand);
    lf_makeWay(aircraft, stand);
    gf_takeStand(aircraft, stand);
    aircraft.axisWait.reset();
    aircraft.samples.resize(1);
    gf_setPhase(aircraft, AcPhase::parking);
    drive2Stand(aircraft, stand.latitude, stand.longitude, stand.heading, paceKt, onStandBy);
}

bool lf_waitOnAStandsAxis(LiveAc& aircraft, const GeoPoint& rests, std::int32_t restTick) {
    const Stand* found = standToTake(aircraft, rests, true);
    if (found == nullptr) return false;
    // (A stand held by another is no place to wait by: nothing makes way for a wait.)
    if (const LiveAc* occupant = firstOnStand(found->standId);
        occupant != nullptr && occupant != &aircraft && occupant->lifeState == AcLifeState::active)
        return false;
    const Stand stand = *found;
    const Flat onStand = standFromAircraft(aircraft, GeoPoint{stand.latitude, stand.longitude});
    const Flat at = standFromAircraft(aircraft, rests);
    // How far behind the stand the stream rests, along the axis (on it, or
    // past it: on the stand).
    const double behind = std::max((onStand.north - at.north) * std::cos(stand.heading) +
                                       (onStand.east - at.east) * std::sin(stand.heading),
                                   0.0);
    // Only on its way there: the aircraft behind that point, far enough for
    // its way to bend in onto the axis (past it, or all but there, it waits
    // where its stream does). Its stream resting on the stand or past it
    // (the feed's grid a step on), it waits on the stand however near: from
    // where its stream rests it would slide back onto the stand.
    const Flat there = ahead(onStand, stand.heading, -behind);
    const double aircraftBehind = onStand.north * std::cos(stand.heading) + onStand.east * std::sin(stand.heading);
    if (aircraftBehind <= behind || (behind > 0.0 && std::hypot(there.north, there.east) < kWayInFromM)) return false;
    const GeoPoint waits = pointOf(aircraft, there);
    const double paceKt = paceToTheEnd(aircraft);
    aircraft.axisWait = LiveAc::AxisWait{waits.lat, waits.lon, stand.heading, restTick, rests.lat, rests.lon};
    aircraft.samples.resize(1);
    drive2Stand(aircraft, waits.lat, waits.lon, stand.heading, paceKt);
    return true;
}

void drive2Stand(LiveAc& aircraft, double standLat, double standLon, double standHeading, double paceKt,
                 std::int32_t onStandBy) {
    if (!(paceKt > 0.0)) paceKt = aircraft.taxiSpeedKt;
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue.empty()) {
        gf_logMarked(fmt::format("{} empty sz?", "drive2Stand"));
        return;
    }
    const PosSample front = queue.front();
    // A creep sets off now, however long ago the aircraft came to where it stands.
    const std::int64_t from = std::max<std::int64_t>(front.dueTick, g_tick.load());
    // The ticks a slow creep has; none: it drives in as any parking does.
    const double creepTicks = onStandBy != 0 && aircraft.turnRateBase > kQuietTurnRate
                                  ? std::max(static_cast<double>(onStandBy - from), 1.0)
                                  : 0.0;
    aircraft.quietTurnRate = 0.0;
    aircraft.quietByTick = creepTicks > 0.0 ? onStandBy : 0;
    // (Rolling on as it finds the stand, a creep bends in from its way rather than coming round where it is.)
    const bool rolling = gf_ownGroundSpeedKt(aircraft) >= kRollsOnKt;
    PosSample& last = queue.back();
    const bool alreadyThere = gf_samePosition(last.lat, last.lon, standLat, standLon);
    const double distance = gf_distanceNm(gf_samplePoint(last), GeoPoint{standLat, standLon});
    gf_clearCurve(aircraft.curve);
    const GeoPoint standPoint{standLat, standLon};
    const Flat stand = standFromAircraft(aircraft, standPoint);
    // At the pace given (the category's taxi speed), and with the time the nose needs to come round at the category's rate.
    std::int32_t ticks = std::max(gf_roundTicks(distance * kTicksPerHour / paceKt), kFewestDriveTicks);
    last.groundSpeedKt = paceKt;
    std::optional<PosSample> turnIn;
    // A wait on a stand's axis is taken while the stream still drives in,
    // at a slant to the axis as it may: the way there goes straight, or in
    // one bend where the nose's line meets the axis, never an S that swings
    // the nose out past the wait and back onto the axis against the way the
    // stream comes (the nose comes round onto the axis as it parks).
    // (Straight, it is a way of its own still, which no noise of the feed
    // holds it short of. From farther off an S has room to bend in gently.)
    if (aircraft.phase != AcPhase::parking && aircraft.axisWait &&
        std::hypot(stand.north, stand.east) < kStraightToAWaitM) {
        const std::optional<WayIn> one = oneBendIn(aircraft, stand, standHeading, aircraft.turnRateBase, paceKt);
        const Bend bend = one ? one->first : Bend{Flat{}, between(Flat{}, stand), stand};
        setBend(aircraft, bend,
                one ? one->turnRad : std::fabs(gf_normaliseRad(wayOf(Flat{}, stand) - aircraft.heading)));
        if (one) ticks = std::max(gf_roundTicks(one->dueTicks), kFewestDriveTicks);
    } else if (!alreadyThere && std::hypot(stand.north, stand.east) >= kWayInFromM &&
               !straightIn(aircraft, stand, standHeading)) {
        // A creep takes no corner faster than its rate, or as near that as its time allows.
        const bool creeps = creepTicks > 0.0;
        const double turnRate = creeps ? kQuietTurnRate : aircraft.turnRateBase;
        const std::optional<WayIn> fromItsWay =
            creeps && rolling ? oneBendIn(aircraft, stand, standHeading, turnRate, paceKt) : std::nullopt;
        const WayIn way = fromItsWay ? *fromItsWay : chosenWayIn(aircraft, stand, standHeading, turnRate, paceKt);
        // (As short as the same way driven at the category's rate, at the least.)
        const double fastTicks =
            shapeOf(way.first, aircraft.turnRateBase, paceKt).dueTicks +
            (way.second ? shapeOf(*way.second, aircraft.turnRateBase, paceKt).dueTicks : 0.0);
        const double creepShare =
            creeps ? std::clamp(creepTicks, std::min(fastTicks, way.ticks), way.ticks) / std::max(way.ticks, 1.0) : 1.0;
        // (Short of time, as fast as brings it in by then.)
        if (creeps) aircraft.quietTurnRate = kQuietTurnRate / std::max(creepShare, 1e-3);
        const double firstTurnRad = std::fabs(gf_normaliseRad(wayOf(way.first.control, way.first.to) - aircraft.heading));
        setBend(aircraft, way.first, way.second ? firstTurnRad : way.turnRad);
        ticks = std::max(gf_roundTicks(creeps ? way.ticks * creepShare : way.dueTicks), kFewestDriveTicks);
        if (way.second) {
            // Where the S turns from its first bend into its second.
            const BendShape first = shapeOf(way.first, turnRate, paceKt);
            const double firstTicks = creeps ? first.ticks * creepShare : first.dueTicks;
            turnIn = last;
            const GeoPoint at = pointOf(aircraft, way.first.to);
            turnIn->lat = at.lat;
            turnIn->lon = at.lon;
            turnIn->stationary = 0;
            turnIn->groundSpeedKt = turnIn->trueAirspeedKt = paceKt;
            turnIn->dueTick = gsl::narrow<std::int32_t>((creeps ? from : static_cast<std::int64_t>(front.dueTick)) +
                                                        std::max(gf_roundTicks(firstTicks), kMinSampleTicks));
            queue.push_back(*turnIn);
        }
    } else {
        const double turnRad = alreadyThere ? 0.0 : lf_curveOntoStand(aircraft, standPoint, standHeading);
        if (aircraft.turnRateBase > 0.0) ticks = std::max(ticks, gf_roundTicks(turnRad / aircraft.turnRateBase));
        // (A creep's nose comes round its curve, or where none, onto the stand's heading, by then at least.)
        const double creepTurnRad = gf_hasCurve(aircraft.curve)
                                        ? turnRad
                                        : std::fabs(gf_normaliseRad(standHeading - aircraft.heading));
        ticks = std::max(ticks, gf_roundTicks(std::min(creepTurnRad / kQuietTurnRate, creepTicks)));
        if (creepTicks > 0.0) aircraft.quietTurnRate = std::max(kQuietTurnRate, creepTurnRad / creepTicks);
    }

    PosSample onStand;
    onStand.lat = standLat;
    onStand.lon = standLon;
    onStand.altitudeFt = aircraft.altitudeFt;
    onStand.groundSpeedKt = onStand.trueAirspeedKt = paceKt;
    onStand.trackDeg = standHeading * kRadToDeg;
    onStand.verticalSpeed = 0.0;
    onStand.dueTick =
        gsl::narrow<std::int32_t>((creepTicks > 0.0 ? from : static_cast<std::int64_t>(front.dueTick)) + ticks);
    if (turnIn) onStand.dueTick = std::max(onStand.dueTick, turnIn->dueTick + kMinSampleTicks);
    onStand.airborne = 0;
    onStand.stationary = alreadyThere ? 1 : 0;
    onStand.adsbHeading = front.adsbHeading;
    onStand.bank = aircraft.bank;
    queue.push_back(onStand);

    PosSample stopped = onStand;
    stopped.groundSpeedKt = stopped.trueAirspeedKt = 0.0;
    stopped.stationary = 1;
    stopped.dueTick = gsl::narrow<std::int32_t>(static_cast<std::int64_t>(onStand.dueTick) + kStopAfterTicks);
    queue.push_back(stopped);

    aircraft.targetBearing = standHeading;
    gf_restoreDelayWindow(aircraft);
}

void lf_creepOnWhileItStands(LiveAc& aircraft, std::int32_t onStandBy) {
    if (aircraft.phase != AcPhase::parking || aircraft.quietByTick == 0 || onStandBy <= aircraft.quietByTick) return;
    const std::int64_t now = g_tick.load();
    const double had = static_cast<double>(aircraft.quietByTick - now), has = static_cast<double>(onStandBy - now);
    aircraft.quietByTick = onStandBy;
    if (had <= 0.0 || aircraft.quietTurnRate <= kQuietTurnRate) return;
    // (The rest of its turn, timed to come round by then, comes round by the later tick.)
    aircraft.quietTurnRate = std::max(kQuietTurnRate, aircraft.quietTurnRate * had / has);
}

double lf_curveOntoStand(LiveAc& aircraft, const GeoPoint& stand, double standHeading) {
    // The stand as seen from the aircraft, in metres, and along and across its axis.
    const double north = (stand.lat - aircraft.lat) * kMetresPerDegreeLat;
    const double east = gf_lonDifference(aircraft.lon, stand.lon) * gf_metresPerDegreeLon(aircraft.lat);
    const double axisNorth = std::cos(standHeading), axisEast = std::sin(standHeading);
    const double ahead = north * axisNorth + east * axisEast;
    const double aside = north * axisEast - east * axisNorth;
    // Its nose's line meets the axis behind the stand: the bend leaves along the nose. A creep
    // takes it however close in, as the last bend of its S does (the S's middle leaves the
    // nose pointing there), rather than coming round on the spot onto another way.
    const double leastBackM = aircraft.phase == AcPhase::parking && aircraft.quietTurnRate > 0.0 ? kCreepsLeastBackM
                                                                                                 : kShortestAxisLegM;
    if (const std::optional<WayIn> one = oneBendIn(aircraft, Flat{north, east}, standHeading, aircraft.turnRateBase,
                                                   aircraft.taxiSpeedKt, leastBackM)) {
        setBend(aircraft, one->first, one->turnRad);
        return one->turnRad;
    }
    if (ahead < kStraightInM || std::fabs(aside) < kOnAxisM) {
        const double way = std::atan2(east, north);
        return std::fabs(gf_normaliseRad(way - aircraft.heading)) + std::fabs(gf_normaliseRad(standHeading - way));
    }
    // Else where the aircraft's heading meets the axis, kept between half
    // and all of the way back to level with the aircraft.
    double back = ahead / 2.0;
    const double headingNorth = std::cos(aircraft.heading), headingEast = std::sin(aircraft.heading);
    const double det = headingNorth * axisEast - headingEast * axisNorth;
    if (std::fabs(det) > 1e-6 && (north * axisEast - east * axisNorth) / det > 0.0)
        back = std::clamp((headingNorth * east - headingEast * north) / det, ahead / 2.0, ahead);
    const double controlNorth = north - back * axisNorth, controlEast = east - back * axisEast;
    const GeoPoint control{aircraft.lat + controlNorth / kMetresPerDegreeLat,
                           aircraft.lon + controlEast / gf_metresPerDegreeLon(aircraft.lat)};
    gf_setCurve(aircraft, control, stand);
    const double leaving = std::atan2(controlEast, controlNorth);
    aircraft.curve.angleDeg = gf_headingDifferenceDeg(leaving, standHeading);
    return std::fabs(gf_normaliseRad(leaving - aircraft.heading)) + aircraft.curve.angleDeg * kDegToRad;
}

bool lf_standTaken(std::int32_t standId, std::string_view callsign) {
    LiveAc* occupant = firstOnStand(standId);
    if (occupant == nullptr) return true;
    const bool counts = (occupant->phase == AcPhase::parked || occupant->phase == AcPhase::pushing_back ||
                         occupant->phase == AcPhase::pushed_back) &&
                        occupant->lifeState == AcLifeState::active;
    if (!counts) return true;
    const std::string standName = lf_standNameById(standId);
    const auto removeOccupant = [&](const std::string& line) {
        gf_log(line);
        removeAircraftFromSim(*occupant);
        return true;
    };
    if (occupant->callsign == callsign)
        return removeOccupant(fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ",
                                          standName, occupant->callsign, callsign));
    if (withoutLast(callsign) == occupant->callsign) return false;  // the newcomer is the occupant's ghost
    const std::string ghostLine = fmt::format("{:8}: {:8} ghost, replace by {}", standName, occupant->callsign, callsign);
    if (callsign == withoutLast(occupant->callsign)) return removeOccupant(ghostLine);
    if (endsWithGhostMark(occupant->callsign) && !endsWithGhostMark(callsign)) return removeOccupant(ghostLine);
    if (!endsWithGhostMark(occupant->callsign) && endsWithGhostMark(callsign)) return false;
    if (occupant->pathExtended != 0) return false;
    return removeOccupant(fmt::format("{:8}: {:8} removed because another live {} wants the stand ...", standName,
                                      occupant->callsign, callsign));
}

bool lf_standsAdjacent(std::int32_t adjacentId, const AcBase& aircraft, const Stand& stand) {
    const std::optional<Neighbour> neighbour = activeNeighbour(adjacentId, stand);
    if (!neighbour || neighbour->occupant->callsign == aircraft.callsign) return true;
    return !collides(*neighbour, aircraft);
}

void lf_removeAdjacentColliding(std::int32_t adjacentId, const LiveAc& aircraft, const Stand& stand) {
    const std::optional<Neighbour> neighbour = activeNeighbour(adjacentId, stand);
    if (!neighbour || !collides(*neighbour, aircraft)) return;
    gf_log(fmt::format("{:8}: {:8} removed by parking {} at adjacent and possibly colliding stand {}",
                       lf_standNameById(adjacentId), neighbour->occupant->callsign, aircraft.callsign, stand.name));
    removeAircraftFromSim(*neighbour->occupant);
}
