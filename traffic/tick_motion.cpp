#include "traffic/tick_motion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "airports/airport_services.h"
#include "foundation/log.h"
#include "traffic/ai_controls.h"
#include "traffic/ground_movement.h"
#include "traffic/motion_math.h"
#include "traffic/stand_moves.h"
#include "traffic/stand_parking.h"
#include "traffic/state.h"
#include "traffic/taxi_stretch.h"

namespace {

constexpr double kTurnDeadBandRad = 0.5 * kDegToRad;
constexpr double kFlarePitchRad = -4.0 * kDegToRad;

double wrapHeadingFast(double heading) {
    if (heading >= kTwoPi)
        heading -= kTwoPi;
    else if (heading < 0.0)
        heading += kTwoPi;
    return heading >= kTwoPi || heading < 0.0 ? gf_wrapHeading(heading) : heading;
}

bool hasCurve(const GroundCurve& curve) { return !std::isnan(curve.controlEastM) && !std::isnan(curve.controlNorthM); }

bool headingFollowsSteps(AcPhase phase) {
    return phase == AcPhase::take_off || phase == AcPhase::flying || phase == AcPhase::parked || phase == AcPhase::birth;
}

// On the ground an aircraft moves the way its nose points (its tail while
// pushed back): where the way to go lies more than kSteerFreeRad off, it
// slows, down to a creep round a small circle at kCreepRoundOffRad, and turns
// towards that way at no less than its category's rate. Real aircraft slow
// down in turns too; the time lost is made up on the rest of the way to the
// sample.
constexpr double kSteerFreeRad = 12.0 * kDegToRad;
constexpr double kSteerLeastStepM = 0.01;  // a tick's step at 1 m/s
constexpr double kCreepRoundM = 0.015;     // a tick's step at 1.5 m/s

// A helicopter may side-step close to the ground, slower than this a tick
// (2.5 m/s) or within the scatter of where it stands; hover-taxiing faster
// and farther it points its nose the way it goes, as aircraft always do,
// drifting that way while it comes round the last of its turn.
constexpr double kSideStepM = 0.025;
// Farther round than this it turns on the spot first (a pedal turn): drifting
// while its nose swings through a wide turn, it would slide sideways.
constexpr double kHoverDriftRad = 30.0 * kDegToRad;
// A report this slow shows the aircraft standing.
constexpr double kStandsBelowKt = 3.0;
// Faster than this a tick (5 m/s) it is hover-taxiing, however near its
// next sample (reports a few seconds apart lie within the scatter's reach).
constexpr double kHoverTaxiStepM = 0.05;
// Pushed or towed back, tail first: the stream's speed below a taxi's to
// start (an aircraft turning round by itself shows more; once going, the
// tug's pace is held whatever the reports' fields say), the way this far
// off the tail to start and to keep on, its sample within a push's length
// and no longer push, and a push's pace a tick (2.5 m/s) at most.
constexpr double kStartPushKt = 4.0;
constexpr double kPushReachNm = 60.0 / kMetersPerNm;  // its sample no farther off
constexpr double kPushLengthM = 60.0;                   // nor a longer push
constexpr double kStartReversingRad = 45.0 * kDegToRad;
constexpr double kKeepReversingRad = 90.0 * kDegToRad;
constexpr double kPushStepM = 0.025;
// A tow the feed fell quiet on went on unheard: the aircraft that sets off
// tail first making up the pause goes at twice a push's pace (5 m/s), as a
// tug tows on the apron, all the way to where it stops, rather than
// trailing the stream by the pause for the rest of the tow.
constexpr double kTowMakingUpStepM = 0.05;
// A stream's heading field this far off the way shows the tail leading
// (a field across the way is no push: a stale one, say, from before a turn).
constexpr double kTailLeadsRad = 100.0 * kDegToRad;

bool steersOnGround(const LiveAc& aircraft) {
    if (aircraft.groundMode == 0 || (aircraft.phase != AcPhase::taxi && aircraft.phase != AcPhase::parking &&
                                     aircraft.phase != AcPhase::pushing_back))
        return false;
    if (aircraft.sizeCategory != SizeCategory::Rotorcraft) return true;
    // Its step this tick: along its curve (a hover-taxi's turn, or the start
    // of a lift-off that leaves along the stream's way), or straight.
    double stepM = 0.0;
    if (const GroundCurve& curve = aircraft.curve; hasCurve(curve)) {
        stepM = gf_curveLengthM(curve, curve.t, std::clamp(gf_curveAdvance(curve, curve.t, curve.tStep), 0.0, 0.999999));
    } else {
        const double north = aircraft.latStep * kMetresPerDegreeLat;
        const double east = aircraft.lonStep * gf_metresPerDegreeLon(aircraft.lat);
        stepM = std::hypot(north, east);
    }
    return stepM > kSideStepM && !aircraft.samples.empty() &&
           (stepM > kHoverTaxiStepM ||
            gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(aircraft.samples.front())) > kScatterReachNm);
}

// The way the stream's nose points where the aircraft goes, as the heading
// field of the next report on the ground says it (none: no report queued
// carries the field). Samples of its own between (a mid sample, a hold) tell
// nothing: the report beyond does, so that the aircraft does not turn
// about at each.
std::optional<double> streamNoseAt(const LiveAc& aircraft) {
    for (const PosSample& s : aircraft.samples) {
        if (s.streamTick == 0 || s.airborne != 0) continue;
        return s.trueHeading;
    }
    return std::nullopt;
}

// A helicopter on the ground points its nose the way its stream's heading
// field says, where the report it makes for sends one: it hover-taxies and
// side-steps as it likes, and only its nose tells which way it faces. Onto
// its pad it turns to the pad's heading.
std::optional<double> helicopterNose(const LiveAc& aircraft) {
    if (aircraft.sizeCategory != SizeCategory::Rotorcraft || aircraft.groundMode == 0 || aircraft.samples.empty())
        return std::nullopt;
    if (aircraft.phase == AcPhase::parking) return aircraft.standHeading;
    return aircraft.samples.front().trueHeading;
}

// Hover-taxiing (faster than it creeps into place) to a report whose speed
// field shows it standing, a helicopter goes nose first, as one does: that
// report's fields, its heading too, are the ones held from where it stood (a
// real feed's stale report), or it comes to rest there, nose first onto the
// spot. Backing onto a report behind it, it keeps the nose its field shows.
bool hoverTaxiesNoseFirst(const LiveAc& aircraft, double field, std::optional<double> way, double stepM) {
    return aircraft.phase != AcPhase::parking && way && stepM >= kSteerLeastStepM &&
           aircraft.samples.front().groundSpeedKt < kStandsBelowKt &&
           std::fabs(gf_normaliseRad(*way - field)) <= kPi / 2.0;
}

double facingOf(const LiveAc& aircraft, double heading) {
    return aircraft.phase == AcPhase::pushing_back || aircraft.reversing != 0 ? heading + kPi : heading;
}

// Pushed along its stream's way (see lf_followThePush): its way is its
// stream's, however slow.
bool pushedAlongItsStream(const LiveAc& aircraft) {
    return aircraft.phase == AcPhase::pushing_back && aircraft.pushFollows != PushFollows::no &&
           !aircraft.samples.empty();
}

// Whether the heading fields of the stream's reports queued on the ground
// bear the nose out: most of them, and at least kFieldsBorneOut, lie
// within kFieldsAgreeRad of it (one stale field is one report's).
constexpr std::size_t kFieldsBorneOut = 3;
constexpr double kFieldsAgreeRad = 20.0 * kDegToRad;

bool fieldsBorneOut(const LiveAc& aircraft, double nose) {
    std::size_t agree = 0, read = 0;
    for (const PosSample& s : aircraft.samples) {
        if (s.airborne != 0) break;
        if (s.streamTick == 0 || !s.trueHeading) continue;
        ++read;
        if (std::fabs(gf_normaliseRad(*s.trueHeading - nose)) <= kFieldsAgreeRad) ++agree;
    }
    return agree >= kFieldsBorneOut && 2 * agree > read;
}

// Just off its push, the tug still on, its stream's nose as the heading
// field of the report it goes to shows it lies where the push left its own
// (a field held from the push) or square across it (its stream's push
// ended in a quarter turn its own straight push never made): a way on its
// tail's side is the tug's, tail first, rather than a turn nose first
// across to it, after which it would go the tow that follows with its nose
// against its stream's. Within a push's reach and length, setting off at a
// push's pace (its stream shows no more), any way behind the field's beam
// is the push going on to where its stream's ended; else only one to a
// report of the tow under way whose field lies square across its nose (to
// where its stream came to rest after a tow it never heard, it makes up
// the way at a taxi's pace).
enum class PushedOn { no, withinAPush, squareField };

PushedOn offItsPush(const LiveAc& aircraft, double field) {
    const double off = std::fabs(gf_normaliseRad(field - aircraft.heading));
    if (aircraft.prevPhase != AcPhase::pushed_back || aircraft.samples.empty() || off > kPi / 2.0 + kFieldsAgreeRad)
        return PushedOn::no;
    // No push or tow goes back towards where its stream stood before it
    // (where that is known).
    const PosSample& to = aircraft.samples.front();
    const GeoPoint stood{aircraft.standFirstLat, aircraft.standFirstLon};
    if ((stood.lat != 0.0 || stood.lon != 0.0) &&
        gf_distanceNm(stood, gf_samplePoint(to)) <= gf_distanceNm(stood, gf_acPoint(aircraft)))
        return PushedOn::no;
    if ((aircraft.reversing == 0 ? to.groundSpeedKt < kStartPushKt : aircraft.reversedM <= kPushLengthM) &&
        gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(to)) <= kPushReachNm)
        return PushedOn::withinAPush;
    const bool towedOn = to.stationary == 0 && to.groundSpeedKt >= kStandsBelowKt;
    return towedOn && std::fabs(off - kPi / 2.0) <= kFieldsAgreeRad ? PushedOn::squareField : PushedOn::no;
}

// A tug pushes or tows an aircraft back from where it stood, off a stand's
// centre or on the apron: its way lies behind it at a push's pace (its
// stream shows no more) as it moves off. It goes tail first, as the
// push-back off a stand does, rather than coming round on the spot; once
// going it keeps on while the way lies on its tail's side.
//
// Where the sample it goes to carries the stream's heading field, that
// field tells: a nose pointing back against the way there is a tow or push
// tail first, however long and however fast its fields read, and the
// aircraft goes so while the way lies on its tail's side; a nose along the
// way or across it is a taxi, never tail first (a backtrack turning round
// after a stop).
bool pushedTailFirst(const LiveAc& aircraft, double way) {
    const bool going = aircraft.reversing != 0;
    if (const std::optional<double> nose = streamNoseAt(aircraft)) {
        if (aircraft.phase != AcPhase::taxi || aircraft.sizeCategory == SizeCategory::Rotorcraft) return false;
        // Going tail first, fields across the way over a stretch (a push
        // ending in a quarter turn), or a field across a leg shorter than a
        // stretch (a coarse grid's step aside as the push's tail swings),
        // keep it so: only fields along the way turn it nose first. (One
        // field on a longer leg may be a stale one held from where the push
        // ended as the aircraft taxies off round a corner.)
        const std::optional<StretchNose> stretch =
            gf_noseOverAStretch(aircraft, going ? kStartReversingRad : kTailLeadsRad);
        // Its nose along its stream's as the fields of several reports show
        // it (not one stale field held from where it stood), it sets off
        // tail first for a way as far off its tail as the way lies off the
        // fields' tail, its tail coming round onto the way rather than its
        // nose against the stream's, and keeps on while the way lies on the
        // tail's side of the fields' beam.
        const bool withTheFields = !stretch && std::fabs(gf_normaliseRad(*nose - aircraft.heading)) <= kPi / 2.0 &&
                                   fieldsBorneOut(aircraft, *nose);
        const PushedOn pushedOn = offItsPush(aircraft, *nose);
        double leads = going && gf_legWithinAStretch(aircraft) ? kStartReversingRad : kTailLeadsRad;
        if ((going && withTheFields) || pushedOn == PushedOn::withinAPush) leads = std::min(leads, kPi / 2.0);
        const bool tailLeads = stretch ? stretch->tailLeads : std::fabs(gf_normaliseRad(way - *nose)) > leads;
        const double startRad = pushedOn != PushedOn::no ? kPi / 2.0
                                : withTheFields          ? kPi - kTailLeadsRad
                                                         : kStartReversingRad;
        return tailLeads &&
               std::fabs(gf_normaliseRad(way - aircraft.heading - kPi)) <= (going ? kKeepReversingRad : startRad);
    }
    if (going ? aircraft.reversedM > kPushLengthM : aircraft.stood == 0) return false;
    if (aircraft.phase != AcPhase::taxi || aircraft.sizeCategory == SizeCategory::Rotorcraft ||
        aircraft.samples.empty() || (!going && aircraft.samples.front().groundSpeedKt >= kStartPushKt) ||
        gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(aircraft.samples.front())) > kPushReachNm)
        return false;
    const double offTail = std::fabs(gf_normaliseRad(way - aircraft.heading - kPi));
    return offTail <= (going ? kKeepReversingRad : kStartReversingRad);
}

// Towed tail first (its stream's heading fields show it over a stretch),
// the aircraft sets off tail first wherever its nose lies on its stream's
// nose's side and the way on its tail's, its tail coming round onto the way:
// set off nose first (a way across its nose after a push whose last turn it
// never heard, a hop of a coarse grid aside), it would go the whole tow with
// its nose 180 degrees off its stream's.
bool setsOffTowedTailFirst(const LiveAc& aircraft) {
    if (aircraft.reversing != 0 || aircraft.phase != AcPhase::taxi ||
        aircraft.sizeCategory == SizeCategory::Rotorcraft || !streamNoseAt(aircraft))
        return false;
    const std::optional<StretchNose> stretch = gf_noseOverAStretch(aircraft, kTailLeadsRad);
    return stretch && stretch->tailLeads && std::fabs(gf_normaliseRad(stretch->noseRad - aircraft.heading)) <= kPi / 2.0 &&
           std::fabs(gf_normaliseRad(stretch->wayRad - aircraft.heading - kPi)) <= kPi / 2.0;
}

// The most a tick's step tail first: a push's, or a tow's making up a pause
// or shown as one over a stretch by its stream's heading fields (a tug tows
// faster than it pushes).
double tailFirstStepM(const LiveAc& aircraft) {
    if (aircraft.towsOverAPause != 0) return kTowMakingUpStepM;
    const std::optional<StretchNose> stretch = gf_noseOverAStretch(aircraft, kTailLeadsRad);
    return stretch && stretch->tailLeads ? kTowMakingUpStepM : kPushStepM;
}

// The share (0 to 1) of its step an aircraft on the ground makes when its
// nose (or tail) lies `off` radians off the way.
double steerShare(double off) {
    const double a = std::fabs(off);
    if (a <= kSteerFreeRad) return 1.0;
    if (a >= kCreepRoundOffRad) return 0.0;
    return (kCreepRoundOffRad - a) / (kCreepRoundOffRad - kSteerFreeRad);
}

// No aircraft turns on the ground faster than this many times its kind's
// rate, however tight the curve it was given or however little time there
// is for it: it slows in the turn instead (see steerShare). Parking from
// where its stream stood quiet, it turns no faster than its creep's rate.
constexpr double kMostTurnRateShare = 3.0;

double groundTurnRate(const LiveAc& aircraft, double rate) {
    if (aircraft.phase == AcPhase::parking && aircraft.quietTurnRate > 0.0) rate = std::min(rate, aircraft.quietTurnRate);
    return aircraft.turnRateBase > 0.0 ? std::min(rate, kMostTurnRateShare * aircraft.turnRateBase) : rate;
}

void turnTowards(LiveAc& aircraft, double wanted, double rate) {
    const double difference = gf_normaliseRad(wanted - aircraft.heading);
    if (std::fabs(difference) > kTurnDeadBandRad) aircraft.heading += std::copysign(rate, difference);
    aircraft.heading = wrapHeadingFast(aircraft.heading);
}

// The speed (kt) the aircraft may make up lost time at: the ground's
// ceiling for the front sample's speed, or for the one the stream shows from
// it to the next (a speed field may be stale); a late aircraft arrives late
// rather than darting.
double catchUpKt(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    double kt = queue[0].groundSpeedKt;
    if (queue.size() >= 2 && queue[1].dueTick > queue[0].dueTick) {
        const double nm = gf_distanceNm(gf_samplePoint(queue[0]), gf_samplePoint(queue[1]));
        const double dueKt = nm * kTicksPerHour /
                             static_cast<double>(static_cast<std::int64_t>(queue[1].dueTick) - queue[0].dueTick);
        // Due ticks drawn together to make up lost time show the lateness,
        // made up at taxi speed at most; faster than that, only as fast as
        // the stream's own times show it went.
        double shownKt = dueKt;
        if (queue[0].streamTick != 0 && queue[1].streamTick > queue[0].streamTick)
            shownKt = nm * kTicksPerHour /
                      static_cast<double>(static_cast<std::int64_t>(queue[1].streamTick) - queue[0].streamTick);
        kt = std::max({gf_fieldsBorneOutKt(aircraft, queue[0], queue[1], kt, shownKt),
                       std::min(dueKt, gf_taxiCeilingKt(aircraft.sizeCategory)),
                       gf_positionsSpeedKt(aircraft, std::max(kt, queue[1].groundSpeedKt), std::min(shownKt, dueKt))});
    }
    if (queue.size() >= 2) kt = std::max(kt, gf_streamSpeedKt(aircraft, queue[0], queue[1]));
    // Making up a pause of the feed, it goes at taxi speed at most (a take-off
    // seen since ends that where the aircraft lines up for it); so does a leg
    // that turns it well off its nose, however late it is, till a roll of its
    // own starts.
    if (aircraft.makingUpAPause != 0 || (aircraft.turnsAtTaxi != 0 && !gf_onItsOwnRoll(aircraft)))
        return gf_groundCeilingKt(aircraft, gf_taxiCeilingKt(aircraft.sizeCategory));
    return gf_groundCeilingKt(aircraft, std::max(kt, gf_streamSpeedOnKt(aircraft, 0)));
}

// The rest of the way to the front sample spread over the ticks left to its
// due tick, after a tick that made only part of its step: never slower than
// planned, and no faster than catchUpKt.
void catchUp(LiveAc& aircraft) {
    if (aircraft.samples.empty()) return;
    const PosSample& target = aircraft.samples.front();
    double left = std::max(static_cast<double>(target.dueTick) - g_tick.load(), 1.0);
    const double fastestNm = catchUpKt(aircraft) / kTicksPerHour;
    GroundCurve& curve = aircraft.curve;
    if (hasCurve(curve)) {
        // The step is a share of the curve's whole length.
        const double wholeM = gf_curveLengthM(curve, 0.0, 1.0);
        const double restM = gf_curveLengthM(curve, curve.t, 1.0);
        left = std::max(left, restM / kMetersPerNm / fastestNm);
        if (wholeM > 0.0) curve.tStep = std::max(curve.tStep, restM / wholeM / left);
    } else {
        const double restNm = gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(target));
        const double plannedNm = gf_distanceNm(gf_acPoint(aircraft), GeoPoint{aircraft.lat + aircraft.latStep,
                                                                              aircraft.lon + aircraft.lonStep});
        left = std::max(left, restNm / fastestNm);
        // The planned step, re-aimed each tick while the aircraft steers
        // round, stays within taxi speed off a roll of its own.
        const double mostNm =
            gf_onItsOwnRoll(aircraft)
                ? plannedNm
                : std::min(plannedNm, std::max(fastestNm, gf_taxiCeilingKt(aircraft.sizeCategory) / kTicksPerHour));
        if (mostNm > 0.0 && restNm > 0.0) left = std::min(left, restNm / mostNm);
        aircraft.latStep = (target.lat - aircraft.lat) / std::max(left, 1.0);
        aircraft.lonStep = gf_lonDifference(aircraft.lon, target.lon) / std::max(left, 1.0);
    }
}

// Far off the way (its sample beside or behind it) the aircraft does not
// turn on the spot: it rolls slowly the way its nose (tail) points while it
// turns, so it comes round on a small circle; then it aims straight at the
// sample (a curve it was on is left), or, driving onto its stand, takes the
// way onto the stand's axis anew from where it is.
void creepRound(LiveAc& aircraft, double stepM) {
    GroundCurve& curve = aircraft.curve;
    if (hasCurve(curve)) gf_clearCurve(curve);
    const double metres = std::min(stepM, kCreepRoundM);
    const double facing = facingOf(aircraft, aircraft.heading);
    aircraft.lat += metres * std::cos(facing) / kMetresPerDegreeLat;
    aircraft.lon += metres * std::sin(facing) / gf_metresPerDegreeLon(aircraft.lat);
    if (aircraft.phase == AcPhase::parking && !aircraft.samples.empty() &&
        gf_samePosition(aircraft.samples.front().lat, aircraft.samples.front().lon, aircraft.standLat,
                        aircraft.standLon))
        lf_curveOntoStand(aircraft, GeoPoint{aircraft.standLat, aircraft.standLon}, aircraft.standHeading);
}

// Creeping onto its stand, it goes along its curve no farther in a tick
// than its nose comes round at its creep's rate: slowly through the bends,
// at a creep's pace between (however long its way was given: it is in
// before it is due rather than late in a bend); where its nose is off the
// curve's way, it comes round first.
constexpr double kQuietCreepKt = 5.0;
double quietCurveT(const LiveAc& aircraft, const GroundCurve& curve, double nextT) {
    const double wholeM = gf_curveLengthM(curve, 0.0, 1.0);
    if (wholeM > 0.0)
        nextT = std::max(nextT, std::clamp(gf_curveAdvance(curve, curve.t, kQuietCreepKt * kMetersPerNm / kTicksPerHour / wholeM),
                                           0.0, 0.999999));
    const auto offAt = [&](double t) {
        GeoPoint at;
        double tangent = 0.0;
        return gf_curvePoint(curve, at, tangent, t) ? std::fabs(gf_normaliseRad(tangent - aircraft.heading)) : 0.0;
    };
    const double most = aircraft.quietTurnRate + kTurnDeadBandRad;
    if (offAt(nextT) <= most) return nextT;
    if (offAt(curve.t) > most) return curve.t;
    double within = curve.t, beyond = nextT;
    for (int k = 0; k < 16; ++k) {
        const double t = (within + beyond) / 2.0;
        (offAt(t) <= most ? within : beyond) = t;
    }
    return within;
}

void moveAndTurnOnGround(LiveAc& aircraft) {
    if (aircraft.phase != AcPhase::taxi) aircraft.reversing = 0;
    // A leg onto the runway is timed at taxi speed for the turn onto it;
    // once round, the rest of the way to a run resumed after a pause of the
    // feed is the take-off roll, at the run's pace.
    if (aircraft.phase == AcPhase::taxi && aircraft.takeOffSeen != 0) gf_hurryTheRun(aircraft);
    GroundCurve& curve = aircraft.curve;
    const bool onCurve = hasCurve(curve);
    GeoPoint to{aircraft.lat + aircraft.latStep, aircraft.lon + aircraft.lonStep};
    std::optional<double> wanted;
    double nextT = curve.t;
    if (onCurve) {
        nextT = std::clamp(gf_curveAdvance(curve, curve.t, curve.tStep), 0.0, 0.999999);
        if (aircraft.phase == AcPhase::parking && aircraft.quietTurnRate > 0.0)
            nextT = quietCurveT(aircraft, curve, nextT);
        double tangent = 0.0;
        if (!gf_curvePoint(curve, to, tangent, nextT)) {
            gf_log(fmt::format("{} error in curve at index: {:.2F}", aircraft.callsign, nextT));
            curve.t = nextT;
            return;
        }
        wanted = facingOf(aircraft, tangent);
    }
    if (!onCurve && setsOffTowedTailFirst(aircraft)) {
        aircraft.reversing = 1;
        aircraft.reversedM = 0.0;
    }
    double north = (to.lat - aircraft.lat) * kMetresPerDegreeLat;
    double east = gf_lonDifference(aircraft.lon, to.lon) * gf_metresPerDegreeLon(aircraft.lat);
    // Along a leg shorter than the feed's noise (creeping, slower than 1 m/s,
    // one shorter than a stretch), which tells no way: along the nose only,
    // never sideways or back, the nose turning to the way a longer stretch
    // shows (a queue creeping on).
    const std::optional<ShortLeg> shortLeg =
        onCurve ? std::nullopt : gf_shortTaxiLeg(aircraft, std::hypot(north, east) < kSteerLeastStepM);
    if (shortLeg) {
        const double facing = facingOf(aircraft, aircraft.heading);
        const double noseNorth = std::cos(facing), noseEast = std::sin(facing);
        const double alongM = std::max(north * noseNorth + east * noseEast, 0.0);
        north = alongM * noseNorth;
        east = alongM * noseEast;
        to = {aircraft.lat + north / kMetresPerDegreeLat, aircraft.lon + east / gf_metresPerDegreeLon(aircraft.lat)};
        if (shortLeg->aheadRad) wanted = facingOf(aircraft, *shortLeg->aheadRad);
    }
    // Pushed along its stream's way, its tail leads along the way to its aim
    // however slow the push; within the feed's noise of the aim, along its
    // tail only, never sideways.
    const bool followsItsStream = !onCurve && !shortLeg && pushedAlongItsStream(aircraft);
    const bool nearItsAim =
        followsItsStream &&
        gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(aircraft.samples.front())) * kMetersPerNm < kPushAimNoiseM;
    if (nearItsAim) {
        const double tailNorth = -std::cos(aircraft.heading), tailEast = -std::sin(aircraft.heading);
        const double alongM = std::max(north * tailNorth + east * tailEast, 0.0);
        north = alongM * tailNorth;
        east = alongM * tailEast;
        to = {aircraft.lat + north / kMetresPerDegreeLat, aircraft.lon + east / gf_metresPerDegreeLon(aircraft.lat)};
    }
    // Creeping into place (slower than 1 m/s) it keeps its nose, as on a
    // stream's last few noisy metres; along a curve of its own (its way onto
    // a stand, say), which no noise wanders, it steers however slow, and so
    // it does towards a sample a stretch or more away (a slow push or tow,
    // a queue's long creep), or to where its stream comes to rest farther
    // off than the feed's noise, whose way is no noise either.
    const bool farAim = !shortLeg && !aircraft.samples.empty() &&
                        (gf_aStretchAway(aircraft, aircraft.samples.front()) || gf_restsBeyondTheNoise(aircraft));
    const bool moving = std::hypot(north, east) >= kSteerLeastStepM ||
                        ((onCurve || (followsItsStream && !nearItsAim) || farAim) && std::hypot(north, east) > 0.0);
    const double way = moving ? std::atan2(east, north) : 0.0;
    if (moving) {
        const bool going = aircraft.reversing != 0;
        aircraft.reversing = pushedTailFirst(aircraft, way) ? 1 : 0;
        if (!going) aircraft.reversedM = 0.0;
        if (aircraft.reversing == 0 || (!going && aircraft.makingUpAPause == 0)) aircraft.towsOverAPause = 0;
        if (aircraft.reversing != 0 && aircraft.makingUpAPause != 0) aircraft.towsOverAPause = 1;
        if (aircraft.reversing != 0) aircraft.reversedM += std::min(std::hypot(north, east), tailFirstStepM(aircraft));
        aircraft.stood = 0;
    }
    if (const std::optional<double> nose = helicopterNose(aircraft))
        wanted = hoverTaxiesNoseFirst(aircraft, *nose, moving ? std::optional<double>(way) : std::nullopt,
                                      std::hypot(north, east))
                     ? way
                     : *nose;
    if (!wanted) {
        if (moving)
            wanted = facingOf(aircraft, way);
        else if (aircraft.phase == AcPhase::parking)
            wanted = aircraft.targetBearing;
    }
    if (!moving) {
        if (wanted) turnTowards(aircraft, *wanted, groundTurnRate(aircraft, aircraft.turnRate));
        aircraft.lat = to.lat;
        aircraft.lon = to.lon;
        curve.t = nextT;
        return;
    }
    const double offBefore = gf_normaliseRad(way - facingOf(aircraft, aircraft.heading));
    // Slowed, it turns at its category's rate at least; standing, at twice that.
    const double least = std::fabs(offBefore) >= kCreepRoundOffRad   ? 2.0 * aircraft.turnRateBase
                         : std::fabs(offBefore) > kSteerFreeRad ? aircraft.turnRateBase
                                                                 : 0.0;
    const double rate = groundTurnRate(aircraft, std::max(aircraft.turnRate, least));
    if (wanted) turnTowards(aircraft, *wanted, rate);
    const double offAfter = gf_normaliseRad(way - facingOf(aircraft, aircraft.heading));
    // A helicopter coming round drifts the way it goes at a side-step's pace
    // once its nose is nearly where it wants it, and turns on the spot before.
    // Pushed back, it goes no faster than a push.
    const double stepM = std::hypot(north, east);
    const bool helicopter = aircraft.sizeCategory == SizeCategory::Rotorcraft;
    const double noseOff = helicopter && wanted ? gf_normaliseRad(*wanted - aircraft.heading) : offAfter;
    double share = helicopter ? (std::fabs(noseOff) <= kSteerFreeRad     ? 1.0
                                 : std::fabs(noseOff) <= kHoverDriftRad ? std::min(1.0, kSideStepM / stepM)
                                                                        : 0.0)
                   : aircraft.reversing != 0 ? std::min(steerShare(offAfter), tailFirstStepM(aircraft) / stepM)
                                             : steerShare(offAfter);
    // Armed for its take-off, it taxies until it lines up on the run's line,
    // however late it is or however far its sample lies (a jump of the feed
    // across the field, the stream's roll already under way); landed, once
    // its way leaves the roll its stream shows.
    const double taxiStepM = gf_taxiCeilingKt(aircraft.sizeCategory) * kMetersPerNm / kTicksPerHour;
    const bool armedOrLanded = aircraft.takeOffSeen != 0 || aircraft.landed != 0;
    if (!helicopter && armedOrLanded && stepM > taxiStepM && !gf_onItsOwnRoll(aircraft))
        share = std::min(share, taxiStepM / stepM);
    if (share >= 1.0) {
        aircraft.lat = to.lat;
        aircraft.lon = to.lon;
        curve.t = nextT;
        return;
    }
    if (share > 0.0) {
        if (onCurve) {
            double tangent = 0.0;
            if (gf_curvePoint(curve, to, tangent, curve.t + share * (nextT - curve.t))) {
                curve.t += share * (nextT - curve.t);
                aircraft.lat = to.lat;
                aircraft.lon = to.lon;
            }
        } else {
            // (Along the step as this tick takes it: along the nose or tail
            // on a leg within the noise, not the planned step aside.)
            aircraft.lat += share * (to.lat - aircraft.lat);
            aircraft.lon += share * gf_lonDifference(aircraft.lon, to.lon);
        }
    } else if (!helicopter) {
        creepRound(aircraft, std::hypot(north, east));
    }
    catchUp(aircraft);
}

void moveAndTurn(LiveAc& aircraft) {
    if (steersOnGround(aircraft)) {
        moveAndTurnOnGround(aircraft);
        return;
    }
    std::optional<double> wanted;
    if (hasCurve(aircraft.curve)) {
        GroundCurve& curve = aircraft.curve;
        curve.t = std::clamp(gf_curveAdvance(curve, curve.t, curve.tStep), 0.0, 0.999999);
        GeoPoint point;
        double tangent = 0.0;
        if (gf_curvePoint(curve, point, tangent, curve.t)) {
            aircraft.lat = point.lat;
            aircraft.lon = point.lon;
            wanted = aircraft.phase == AcPhase::pushing_back ? tangent + kPi : tangent;
        } else {
            gf_log(fmt::format("{} error in curve at index: {:.2F}", aircraft.callsign, curve.t));
        }
    } else {
        if (headingFollowsSteps(aircraft.phase)) aircraft.heading += aircraft.headingStep;
        if (aircraft.phase == AcPhase::parking || aircraft.turningToBearing != 0) wanted = aircraft.targetBearing;
        if (aircraft.phase != AcPhase::pushed_back) {
            aircraft.lat += aircraft.latStep;
            aircraft.lon += aircraft.lonStep;
        }
    }
    if (const std::optional<double> nose = helicopterNose(aircraft)) {
        // (Side-stepping, slower than it steers, along its straight step.)
        const double north = aircraft.latStep * kMetresPerDegreeLat;
        const double east = aircraft.lonStep * gf_metresPerDegreeLon(aircraft.lat);
        const std::optional<double> way =
            hasCurve(aircraft.curve) || (north == 0.0 && east == 0.0) ? std::nullopt
                                                                      : std::optional<double>(std::atan2(east, north));
        wanted = hoverTaxiesNoseFirst(aircraft, *nose, way, std::hypot(north, east)) ? *way : *nose;
    }
    if (wanted) {
        const double difference = gf_normaliseRad(*wanted - aircraft.heading);
        const double rate = aircraft.groundMode != 0 ? groundTurnRate(aircraft, aircraft.turnRate) : aircraft.turnRate;
        if (std::fabs(difference) > kTurnDeadBandRad) aircraft.heading += std::copysign(rate, difference);
    }
    aircraft.heading = wrapHeadingFast(aircraft.heading);
}

// The lower of the height above ground and above the park airport; the
// airport's elevation is taken when it is not known yet.
double flareHeight(LiveAc& aircraft) {
    if (!g_parkAirport.code.isSet()) {
        aircraft.heightAboveAirport = aircraft.altAboveGround;
    } else {
        if (aircraft.flareElevationKnown == 0) {
            aircraft.flareElevation = static_cast<double>(g_parkAirport.altitude);
            aircraft.flareElevationKnown = 1;
        }
        aircraft.heightAboveAirport = aircraft.altitudeFt - aircraft.flareElevation;
    }
    return std::min(aircraft.altAboveGround, aircraft.heightAboveAirport);
}

void nextFlareStage(LiveAc& aircraft, double climbStep, double verticalSpeed) {
    aircraft.climbStep = climbStep;
    aircraft.samples.front().verticalSpeed = verticalSpeed;
    ++aircraft.flareStage;
    aircraft.flareElevationKnown = 0;
}

// Short final: the descent flattens in four stages as the wheels near the ground.
void flare(LiveAc& aircraft) {
    const double height = flareHeight(aircraft);
    const double cg = aircraft.staticCgHeight;
    switch (aircraft.flareStage) {
        case 0:
            if (height <= cg + 30.0) {
                aircraft.pitchStep = (kFlarePitchRad - aircraft.pitch) / std::max(aircraft.flareSteps, 1);
                nextFlareStage(aircraft, -0.1, -601.0);
                g_fastRangeRequests = 1;
            }
            break;
        case 1:
            if (height <= cg + 20.0) nextFlareStage(aircraft, -0.075, -450.0);
            break;
        case 2:
            if (height <= cg + 10.0) {
                gf_setThrottle(aircraft, 0);
                nextFlareStage(aircraft, -0.05, -300.0);
            }
            break;
        case 3:
            if (height <= cg + 3.0) nextFlareStage(aircraft, -0.025, -150.0);
            break;
        default:
            break;
    }
}

void attitudeStep(LiveAc& aircraft) {
    if (aircraft.noseDown != 0) {
        aircraft.pitch += aircraft.pitchStep;
        const bool passed = aircraft.pitchStep >= 0.0 ? aircraft.pitch >= aircraft.staticPitch
                                                      : aircraft.pitch <= aircraft.staticPitch;
        if (passed) {
            aircraft.pitch = aircraft.staticPitch;
            aircraft.pitchStep = aircraft.bank = aircraft.bankStep = 0.0;
            aircraft.noseDown = 0;
            aircraft.flareStage = 0;
        }
        aircraft.bank += aircraft.bankStep;
    } else if (aircraft.flareStage >= 1 && aircraft.flareStage <= 4) {
        aircraft.bank = std::clamp(aircraft.bank + aircraft.bankStep, -kPi, kPi);
        aircraft.pitch = std::max(aircraft.pitch + aircraft.pitchStep, kFlarePitchRad);
        aircraft.altitudeFt += aircraft.climbStep;
    } else if (aircraft.groundMode != 0) {
        aircraft.pitch = aircraft.staticPitch;
        aircraft.bank = 0.0;
    } else {
        aircraft.bank += aircraft.bankStep;
        aircraft.pitch += aircraft.pitchStep;
        aircraft.altitudeFt += aircraft.climbStep;
    }
}

// A helicopter lifts straight off into its stream's way, with no rotation
// or climb-out: it climbs as its samples do (a few feet a second at least,
// to clear the ground), and flies once clear of it, low and slow as an
// air-taxi goes or climbing away, so that it sets down again where its
// stream does.
constexpr double kLeastLiftFtPerTick = 0.02;
constexpr double kClearOfTheGroundFt = 3.0;

void liftOff(LiveAc& aircraft) {
    aircraft.groundMode = 0;
    aircraft.rotationCounter = 1;  // no rotation holds it down
    aircraft.altitudeFt += std::max(aircraft.climbStep, kLeastLiftFtPerTick);
    if (aircraft.altAboveGround <= aircraft.staticCgHeight + kClearOfTheGroundFt) return;
    // Up, its take-off is done: set down again, it lifts off anew.
    gf_setPhase(aircraft, AcPhase::flying);
    aircraft.takeOffSeen = 0;
}

// Rotation on the ground while the counter is 1 or more, then the climb-out,
// gentle at first: a tenth, a fifth, a half and then the whole climb step.
void rotationAndClimbOut(LiveAc& aircraft) {
    if (aircraft.sizeCategory == SizeCategory::Rotorcraft) {
        liftOff(aircraft);
        return;
    }
    aircraft.rotationCounter = std::max(aircraft.rotationCounter - 1, -1000);
    const std::int32_t counter = aircraft.rotationCounter;
    if (counter >= 1) {
        aircraft.groundMode = 0;
        if (aircraft.pitch > aircraft.takeOffPitch) aircraft.pitch += aircraft.pitchStep;
        return;
    }
    aircraft.bank = std::clamp(aircraft.bank + aircraft.bankStep, -kPi, kPi);
    if (aircraft.pitch > aircraft.climbPitch)
        aircraft.pitch += (aircraft.climbPitch - aircraft.takeOffPitch) / std::max(aircraft.climbOutSteps, 1);
    if (counter == 0) return;
    if (counter >= -99) {
        aircraft.altitudeFt += aircraft.climbStep / 10.0;
    } else if (counter >= -199) {
        aircraft.altitudeFt += aircraft.climbStep / 5.0;
    } else if (counter >= -299) {
        aircraft.altitudeFt += aircraft.climbStep * 0.5;
    } else if (counter == -300) {
        gf_setGear(aircraft, 0);
        aircraft.altitudeFt += aircraft.climbStep;
    } else {
        aircraft.altitudeFt += aircraft.climbStep;
        if (aircraft.pitch <= aircraft.climbPitch) {
            aircraft.pitchStep = 0.0;
            if (aircraft.altAboveGround >= 800.0) {
                gf_setThrottle(aircraft, aircraft.sizeCategory == SizeCategory::Rotorcraft ? 4 : 3);
                gf_setPhase(aircraft, AcPhase::flying);
                aircraft.rotationCounter = 1;
            }
        }
    }
}

}  // namespace

void gf_wrapPosition(double& lat, double& lon) {
    if (lat > 90.0) {
        lat = 180.0 - lat;
        lon += 180.0;
    } else if (lat < -90.0) {
        lat = -180.0 - lat;
        lon += 180.0;
    }
    if (lon >= 180.0 || lon < -180.0) {
        lon = std::fmod(lon + 180.0, 360.0);
        if (lon < 0.0) lon += 360.0;
        lon -= 180.0;
    }
}

void lf_followCurve(LiveAc& aircraft) {
    moveAndTurn(aircraft);
    if (aircraft.phase != AcPhase::take_off) {
        if (aircraft.altAboveGround <= 400.0 && aircraft.approach != 0 && aircraft.groundMode == 0) flare(aircraft);
        attitudeStep(aircraft);
    } else {
        rotationAndClimbOut(aircraft);
    }
    gf_wrapPosition(aircraft.lat, aircraft.lon);
}
