#include "traffic/stand_moves.h"

#include <fmt/format.h>

#include <algorithm>
#include <numbers>
#include <optional>
#include <vector>

#include "airports/airport_services.h"
#include "airports/stands.h"
#include "app/services/state.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "simlink/request_queues.h"
#include "traffic/ai_controls.h"
#include "traffic/engine_jobs.h"
#include "traffic/engine_services.h"
#include "traffic/ground_movement.h"
#include "traffic/motion_math.h"
#include "traffic/park_airport.h"
#include "traffic/removal.h"
#include "traffic/report_gate.h"
#include "traffic/state.h"

namespace {
constexpr double kPushBackStandRadii = 2.5;
constexpr double kPullOutRadii = 2.0;
constexpr double kArrivedNm = 0.0010799136069114472;  // 2 m
constexpr int kUseArrived = 0;
// A tug's fastest push (2.5 m/s).
constexpr double kPushCeilingKt = 4.86;
// The stream's nose come round this far from the aircraft's after a push is
// a turn at its end (less is its heading field's noise); farther round, a
// push that turns it about, which no quarter turn makes.
constexpr double kPushTurnLeastRad = 30.0 * kDegToRad;
constexpr double kPushTurnMostRad = 135.0 * kDegToRad;
constexpr double kPushTurnNm = 5.0 / kMetersPerNm;  // the turn's radius at most
// A stream whose nose has come round this far from the stand's heading ends
// its push in a turn (its tail may swing less as it goes back).
constexpr double kPushEndsRoundRad = 45.0 * kDegToRad;
// A push that follows its stream's reports: a report farther from the
// stand than this share of the push's own length is no push's.
constexpr double kPushReachShare = 1.5;
// A report whose field reads faster than this (kt) is no push's: a tug's
// fastest and the feed's speed noise.
constexpr double kPushFieldMostKt = 8.0;
// An aim farther round than this off the aircraft's tail is none of the
// push's (a stream that moved off, or a report off its way).
constexpr double kAimOffTheTailRad = 60.0 * kDegToRad;
// A push goes no farther off its stream's tail than this (the stream's nose
// as its heading field shows it as it pushes, turned about).
constexpr double kPushOffTheTailRad = 25.0 * kDegToRad;
// At its aim while the feed speaks, the push waits this long (ticks) at a
// time for a report that moves the aim on or tells where the push ends;
// fallen quiet, it goes on unheard where its stream's last report showed it
// pushing this fast at least (kt).
constexpr std::int64_t kPushWaitTicks = 100;
constexpr double kPushGoesOnKt = 1.0;

std::int32_t now() { return g_tick.load(std::memory_order_relaxed); }

// Ticks to cover the distance at the aircraft's taxi speed.
std::int32_t taxiTicks(const LiveAc& aircraft, double distanceNm) {
    return gf_roundTicks(distanceNm / aircraft.taxiSpeedKt * kTicksPerHour);
}

std::int32_t dueIn(std::int64_t ticks) { return gsl::narrow<std::int32_t>(now() + ticks); }

// A ground sample of the aircraft's own at the point, moving at taxi speed.
PosSample taxiSample(const LiveAc& aircraft, const GeoPoint& point) {
    PosSample sample;
    sample.lat = point.lat;
    sample.lon = point.lon;
    sample.groundSpeedKt = aircraft.taxiSpeedKt;
    return sample;
}

void allLightsOn(const LiveAc& aircraft) { gf_queueLights(aircraft.objectId, 1, 1, 1, 1, 1, 1, 1); }

// The push's pace: the aircraft's taxi speed, or faster when its stream's
// reports put the stream this far back (up to the push's length) sooner than
// that has the aircraft there: a push hidden in a pause of the feed, or one
// borne out only by a later report, is made up at a tug's fastest at most.
double pushPaceKt(const LiveAc& aircraft, const GeoPoint& stand, double lengthNm) {
    double kt = aircraft.taxiSpeedKt;
    const std::deque<PosSample>& queue = aircraft.samples;
    for (std::size_t k = 1; k < queue.size(); ++k) {
        const double backNm = std::min(gf_distanceNm(stand, gf_samplePoint(queue[k])), lengthNm);
        const std::int64_t ticks = static_cast<std::int64_t>(queue[k].dueTick) - now();
        kt = std::max(kt, ticks <= 0 ? kPushCeilingKt : backNm * kTicksPerHour / static_cast<double>(ticks));
    }
    return std::min(kt, std::max(aircraft.taxiSpeedKt, kPushCeilingKt));
}

// How far (rad) a report's heading field shows the stream's nose come round
// from where it pointed on the stand (none: no field).
std::optional<double> noseRoundFromTheStand(const LiveAc& aircraft, const PosSample& report) {
    if (!report.trueHeading) return std::nullopt;
    return gf_normaliseRad(*report.trueHeading - aircraft.standHeading);
}

// Whether a report shows the stream's nose come round as a push ends in a
// turn (farther round than a push that swings its tail a little as it goes
// back, short of turned about).
bool noseComeRound(const LiveAc& aircraft, const PosSample& report) {
    const std::optional<double> round = noseRoundFromTheStand(aircraft, report);
    return round && std::fabs(*round) >= kPushEndsRoundRad && std::fabs(*round) <= kPushTurnMostRad;
}

// Where the aircraft aims for a report of its stream's push: the report,
// shifted by what is left of the offset between where the aircraft and its
// stream stood, taken up as the stream goes back over the push's length
// (the rest of it where the push ends short of that: taken up there, it
// would turn the aircraft's tail the other way).
GeoPoint pushAim(const LiveAc& aircraft, const PosSample& report) {
    const GeoPoint there = gf_samplePoint(report);
    const GeoPoint stood{aircraft.pushStoodLat, aircraft.pushStoodLon};
    const double left = std::clamp(1.0 - gf_distanceNm(stood, there) / aircraft.pushLengthNm, 0.0, 1.0);
    const FlatPoint offset = gf_flatFrom(stood, GeoPoint{aircraft.pushFromLat, aircraft.pushFromLon});
    return gf_pointFrom(there, {offset.northM * left, offset.eastM * left});
}

// The aim, where the way there lies farther off the stream's tail (its nose
// as it pushes, turned about) than a push goes: as far, at that much off it
// (a report the feed's coarse grid put aside, say). None known: the aim.
GeoPoint alongTheStreamsTail(const GeoPoint& here, const GeoPoint& there, std::optional<double> nose) {
    if (!nose) return there;
    const double tail = *nose + std::numbers::pi;
    const double off = gf_normaliseRad(gf_bearingRad(here, there) - tail);
    if (std::fabs(off) <= kPushOffTheTailRad) return there;
    return gf_destinationPoint(here, tail + std::copysign(kPushOffTheTailRad, off),
                               gf_distanceNm(here, there) * kFeetPerNm);
}

// Whether the aircraft has pushed less far from where it stood than the
// delayed stream has from where it stood, by more than a report's noise:
// the push started late (the stream's first reports off the stand waited
// to be borne out, say).
bool behindItsStream(const LiveAc& aircraft) {
    const PosSample* passed = nullptr;
    for (std::size_t k = 0; const PosSample* report = gf_takenReport(aircraft, k); ++k) {
        if (report->airborne != 0) continue;
        passed = report;
        if (report->streamTick <= now()) break;
    }
    if (passed == nullptr || passed->streamTick > now()) return false;
    const GeoPoint stood{aircraft.pushStoodLat, aircraft.pushStoodLon};
    const double streamNm = gf_distanceNm(stood, gf_samplePoint(*passed));
    const double ownNm = gf_distanceNm(GeoPoint{aircraft.pushFromLat, aircraft.pushFromLon}, gf_acPoint(aircraft));
    return (streamNm - ownNm) * kMetersPerNm > kPushAimNoiseM;
}

// The pace (kt) that has the aircraft at a point by a due tick: a tug's
// fastest at most, and that where the tick has passed.
double paceToKt(const GeoPoint& here, const GeoPoint& there, std::int64_t dueTick) {
    const std::int64_t ticks = dueTick - now();
    if (ticks <= 0) return kPushCeilingKt;
    return std::min(gf_distanceNm(here, there) * kTicksPerHour / static_cast<double>(ticks), kPushCeilingKt);
}

// The aim (the last sample: the one the aircraft is on its way to, or the
// next as the push starts) re-set for a report, due when the delayed stream
// is there, no later than the pace that had it at the aim it had when the
// delayed stream was there; behind its stream, at a tug's fastest (a push
// that started late catches its stream up).
void aimAt(LiveAc& aircraft, const PosSample& report, const GeoPoint& aimed) {
    PosSample& aim = aircraft.samples.back();
    const GeoPoint here = gf_acPoint(aircraft);
    // (The nose come round where the push ends: on the way, it points as it did.)
    if (!noseComeRound(aircraft, report)) aim.trueHeading = report.trueHeading;
    const GeoPoint there = alongTheStreamsTail(here, aimed, aim.trueHeading);
    const double nm = gf_distanceNm(here, there);
    double kt = paceToKt(here, there, report.streamTick);
    if (aim.streamTick != 0) kt = std::max(kt, paceToKt(here, gf_samplePoint(aim), aim.streamTick));
    if (behindItsStream(aircraft)) kt = kPushCeilingKt;
    const std::int64_t ticks =
        kt > 0.0 ? std::max<std::int64_t>(gf_roundTicks(nm / kt * kTicksPerHour), 1) : report.streamTick - now();
    aim.lat = there.lat;
    aim.lon = there.lon;
    aim.streamTick = report.streamTick;
    aim.trackDeg = report.trackDeg;
    aim.airborne = 0;
    aim.stationary = 0;
    aim.dueTick = dueIn(ticks);
    aim.groundSpeedKt = nm * kTicksPerHour / static_cast<double>(ticks);
    if (aircraft.samples.size() > 1) return;
    // On its way to the aim: the leg's step re-aimed from here.
    aircraft.latStep = (there.lat - aircraft.lat) / static_cast<double>(ticks);
    aircraft.lonStep = gf_lonDifference(aircraft.lon, there.lon) / static_cast<double>(ticks);
    aircraft.targetTas = -aim.groundSpeedKt;
}

// What a report tells of the push the aircraft follows, its aim `aim`, the
// report's aim `there`.
enum class PushWord {
    nothing,  // in the air, no later than the aim, within the noise of it,
              // or off the tail's side within a report's scatter of it
    goesOn,   // the push goes on there
    ended,    // at the aim: the stream standing about it, its nose come
              // round, or gone on off the tail's side, beyond a push's
              // reach or faster than a tug pushes (its nose turned about:
              // no push's report either)
};

PushWord pushWord(const LiveAc& aircraft, const PosSample& heard, const PosSample& aim, const GeoPoint& there) {
    if (heard.airborne != 0 || heard.streamTick <= aim.streamTick) return PushWord::nothing;
    const std::optional<double> round = noseRoundFromTheStand(aircraft, heard);
    if (round && std::fabs(*round) > kPushTurnMostRad) return PushWord::ended;
    // Standing about the aim, its nose come round, the stream ended its push
    // there: it ends as soon as the aim is reached.
    const bool standsRound = noseComeRound(aircraft, heard) && heard.groundSpeedKt < kPushGoesOnKt;
    const double offAimM = aim.streamTick != 0 ? gf_distanceNm(gf_samplePoint(aim), there) * kMetersPerNm : 1e9;
    if (offAimM < kPushAimNoiseM) return standsRound ? PushWord::ended : PushWord::nothing;
    const GeoPoint stand{aircraft.standLat, aircraft.standLon};
    if (gf_distanceNm(stand, there) > kPushReachShare * aircraft.pushLengthNm || heard.groundSpeedKt > kPushFieldMostKt)
        return PushWord::ended;
    // Off the tail's side, the stream went on that way; within a report's
    // scatter of the aim, it may as well stand there (the feed's coarse grid
    // put the report on another node): the next reports tell.
    const GeoPoint here = gf_acPoint(aircraft);
    const double offTail =
        std::fabs(gf_normaliseRad(gf_bearingRad(here, there) - aircraft.heading - std::numbers::pi));
    if (offTail > kAimOffTheTailRad && gf_distanceNm(here, there) * kMetersPerNm >= kPushAimNoiseM)
        return offAimM <= kScatterReachNm * kMetersPerNm && !standsRound ? PushWord::nothing : PushWord::ended;
    return PushWord::goesOn;
}

// Come to its aim as the feed fell quiet, its stream's last report pushing
// on at `kt`: the push goes on straight back at that pace (a tug's fastest
// at most) as far as the aircraft's own push goes from the stand, the next
// sample its end (false where it is there already). A report heard again
// aims it anew.
bool pushOnUnheard(LiveAc& aircraft, double kt) {
    std::deque<PosSample>& queue = aircraft.samples;
    const GeoPoint here = gf_acPoint(aircraft);
    const double leftNm =
        aircraft.pushLengthNm - gf_distanceNm(GeoPoint{aircraft.standLat, aircraft.standLon}, here);
    if (leftNm * kMetersPerNm < kPushAimNoiseM) return false;
    const double paceKt = std::min(kt, kPushCeilingKt);
    const GeoPoint end = gf_destinationPoint(here, aircraft.heading + std::numbers::pi, leftNm * kFeetPerNm);
    PosSample& on = queue[1];
    on = queue.front();
    on.lat = end.lat;
    on.lon = end.lon;
    on.stationary = 0;
    on.groundSpeedKt = paceKt;
    on.dueTick = dueIn(std::max(gf_roundTicks(leftNm / paceKt * kTicksPerHour), 1));
    aircraft.refillState = 0;
    return true;
}

// The stream's reports heard by the time the push starts that tell its way
// on from where the delayed stream is: those taken that fall due from now
// on and the last before, on the ground, oldest first.
std::vector<PosSample> pushReportsHeard(const LiveAc& aircraft) {
    std::vector<PosSample> reports;
    for (std::size_t k = 0; const PosSample* report = gf_takenReport(aircraft, k); ++k) {
        if (report->airborne == 0) reports.insert(reports.begin(), *report);
        if (report->streamTick < now()) break;
    }
    return reports;
}

// A push that follows its stream's reports, where they show it: the aircraft
// aims for each heard falling due from now on in turn, the newest last (none
// that moves the aim: its own push). Not where a pause of the feed hid the
// push, nor where only straight pushes are wanted.
bool followTheStreamsPush(LiveAc& aircraft, const Stand& stand) {
    if (STRAIGHT_PBS_ONLY.value || aircraft.decidedLeave.afterPause != 0 || aircraft.decidedLeave.streamTick == 0)
        return false;
    const std::vector<PosSample> heard = pushReportsHeard(aircraft);
    if (heard.empty()) return false;
    const GeoPoint here = gf_acPoint(aircraft);
    const bool stoodKnown = aircraft.standReportsSeen != 0;
    aircraft.pushFromLat = here.lat;
    aircraft.pushFromLon = here.lon;
    aircraft.pushStoodLat = stoodKnown ? aircraft.standFirstLat : here.lat;
    aircraft.pushStoodLon = stoodKnown ? aircraft.standFirstLon : here.lon;
    aircraft.pushLengthNm = kPushBackStandRadii * stand.radius;
    aircraft.pushEndHeard.reset();
    aircraft.samples.resize(1);
    PosSample aim = taxiSample(aircraft, here);
    aim.streamTick = 0;
    aircraft.samples.push_back(aim);
    aircraft.pushFollows = PushFollows::following;
    for (const PosSample& report : heard) lf_followThePush(aircraft, report);
    if (aircraft.samples.back().streamTick == 0) {
        aircraft.pushFollows = PushFollows::no;
        aircraft.pushEndHeard.reset();
        aircraft.samples.resize(1);
        return false;
    }
    aircraft.heardWhilePushing = heard.back();
    aircraft.samples.front().groundSpeedKt = aircraft.samples.back().groundSpeedKt;
    aircraft.targetBearing = aircraft.heading;
    aircraft.turningToBearing = 0;
    aircraft.turnSide[0] = aircraft.turnSide[1] = 0;
    return true;
}
}  // namespace

void lf_followThePush(LiveAc& aircraft, const PosSample& heard) {
    if (aircraft.pushFollows != PushFollows::following || aircraft.samples.empty()) return;
    if (heard.airborne == 0 && noseComeRound(aircraft, heard)) aircraft.pushEndHeard = heard;
    const GeoPoint there = pushAim(aircraft, heard);
    switch (pushWord(aircraft, heard, aircraft.samples.back(), there)) {
        case PushWord::nothing:
            return;
        case PushWord::goesOn:
            aimAt(aircraft, heard, there);
            return;
        case PushWord::ended:
            aircraft.pushFollows = PushFollows::endHeard;
            return;
    }
}

bool lf_resumeThePush(LiveAc& aircraft, const PosSample& heard) {
    if (aircraft.pushFollows != PushFollows::stalled || aircraft.samples.empty()) return false;
    const GeoPoint there = pushAim(aircraft, heard);
    if (pushWord(aircraft, heard, aircraft.samples.front(), there) != PushWord::goesOn) return false;
    aircraft.samples.resize(1);
    aircraft.pushFollows = PushFollows::following;
    if (noseComeRound(aircraft, heard)) aircraft.pushEndHeard = heard;
    aircraft.holding = 0;
    aircraft.holdStartTick = 0;
    aircraft.refillState = 0;
    aircraft.pushBackCountdown = 0;
    aircraft.heardWhilePushing = heard;
    gf_setPhase(aircraft, AcPhase::pushing_back);
    aimAt(aircraft, heard, there);
    return true;
}

bool lf_pushWaitsForItsStream(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (aircraft.pushFollows != PushFollows::following || queue.size() < 2) return false;
    // Nothing heard of its stream later than the delayed stream is now: the
    // feed fell quiet.
    const PosSample* heard = gf_lastHeardReport(aircraft);
    if (heard == nullptr || heard->streamTick <= now()) {
        const PosSample* newest = gf_takenReport(aircraft, 0);
        return newest != nullptr && newest->airborne == 0 && newest->groundSpeedKt >= kPushGoesOnKt &&
               pushOnUnheard(aircraft, newest->groundSpeedKt);
    }
    PosSample& wait = queue[1];
    wait = queue.front();
    wait.groundSpeedKt = 0.0;
    wait.stationary = 1;
    wait.dueTick = dueIn(kPushWaitTicks);
    aircraft.refillState = 0;
    return true;
}

void lf_startPushBack(LiveAc& aircraft) {
    aircraft.refillState = 0;
    const double back = gf_wrapHeading(aircraft.standHeading + std::numbers::pi);
    const Stand* stand = aircraft.standId >= 1 ? gf_standById(aircraft.standId) : nullptr;
    if (stand == nullptr || aircraft.samples.empty()) return;
    if (followTheStreamsPush(aircraft, *stand)) {
        allLightsOn(aircraft);
        gf_setPhase(aircraft, AcPhase::pushing_back);
        aircraft.pushBackCountdown = 0;
        return;
    }

    const GeoPoint here = gf_acPoint(aircraft);
    const double lengthFeet = kPushBackStandRadii * stand->radius * kFeetPerNm;
    const double paceKt = pushPaceKt(aircraft, here, lengthFeet / kFeetPerNm);
    const GeoPoint behind = gf_destinationPoint(here, back, lengthFeet);
    const auto pushTicks = [&](double distanceNm) { return gf_roundTicks(distanceNm / paceKt * kTicksPerHour); };
    const auto pushSample = [&](const GeoPoint& point) {
        PosSample sample = taxiSample(aircraft, point);
        sample.groundSpeedKt = paceKt;
        return sample;
    };
    PosSample straightEnd = pushSample(behind);
    aircraft.samples.front().groundSpeedKt = paceKt;
    // The tail leads now: no turn left over from the last taxi towards where the stream goes.
    aircraft.targetBearing = aircraft.heading;
    aircraft.turningToBearing = 0;
    const std::int32_t t = pushTicks(gf_distanceNm(here, behind));
    straightEnd.dueTick = dueIn(t);
    aircraft.samples.resize(1);
    aircraft.samples.push_back(straightEnd);
    lf_insertMidSample(aircraft);

    // The turn ends one aircraft radius to either side of the straight end.
    const double sideFeet = aircraft.radiusNm * kFeetPerNm;
    PosSample rightEnd = pushSample(gf_destinationPoint(behind, back + std::numbers::pi / 2, sideFeet));
    PosSample leftEnd = pushSample(gf_destinationPoint(behind, back - std::numbers::pi / 2, sideFeet));
    const PosSample mid = aircraft.samples[1];
    const std::int32_t endDue =
        dueIn(static_cast<std::int64_t>(t / 2) + pushTicks(gf_distanceNm(gf_samplePoint(mid), gf_samplePoint(rightEnd))));
    rightEnd.dueTick = leftEnd.dueTick = endDue;
    aircraft.samples.push_back(leftEnd);
    aircraft.pushBackAltEnd = rightEnd;

    allLightsOn(aircraft);
    gf_setPhase(aircraft, AcPhase::pushing_back);
    aircraft.pushBackCountdown = 2;
    aircraft.heardWhilePushing.reset();
}

namespace {
// How far (rad) the stream's nose has come round from the way the aircraft
// points, as a report's heading field shows it: a turn at the end of the
// push, or none (no field, or within its noise, or turned about).
std::optional<double> pushTurnShown(const LiveAc& aircraft, const PosSample& heard) {
    if (!heard.trueHeading || heard.airborne != 0 || STRAIGHT_PBS_ONLY.value) return std::nullopt;
    const double turned = gf_normaliseRad(*heard.trueHeading - aircraft.heading);
    if (std::fabs(turned) < kPushTurnLeastRad || std::fabs(turned) > kPushTurnMostRad) return std::nullopt;
    return turned;
}
}  // namespace

void lf_pushNoFartherThan(LiveAc& aircraft, const PosSample& heard) {
    if (aircraft.samples.empty() || aircraft.turnSide[1] != 0 || !pushTurnShown(aircraft, heard)) return;
    const GeoPoint stand{aircraft.standLat, aircraft.standLon};
    const double back = aircraft.standHeading + std::numbers::pi;
    const GeoPoint there = gf_samplePoint(heard);
    const double alongNm =
        gf_distanceNm(stand, there) * std::cos(gf_normaliseRad(gf_bearingRad(stand, there) - back));
    PosSample& end = aircraft.samples.back();
    const double endNm = gf_distanceNm(stand, gf_samplePoint(end));
    const double stopNm = std::max(alongNm, gf_distanceNm(stand, gf_acPoint(aircraft)));
    if (stopNm >= endNm || end.groundSpeedKt <= 0.0) return;
    const GeoPoint stop = gf_destinationPoint(gf_samplePoint(end), aircraft.standHeading, (endNm - stopNm) * kFeetPerNm);
    end.lat = stop.lat;
    end.lon = stop.lon;
    end.dueTick = dueIn(gf_roundTicks(gf_distanceNm(gf_acPoint(aircraft), stop) / end.groundSpeedKt * kTicksPerHour));
    for (PosSample& s : aircraft.samples) s.dueTick = std::min(s.dueTick, end.dueTick);
}

bool lf_turnAtThePushsEnd(LiveAc& aircraft, const PosSample& heard) {
    if (aircraft.samples.empty() || aircraft.turnSide[1] != 0) return false;
    const std::optional<double> shown = pushTurnShown(aircraft, heard);
    if (!shown) return false;
    const double turned = *shown;
    // The tail goes on back a little and round to the side the nose leaves,
    // so that the nose ends where the stream's points: a tug's tight turn,
    // no farther from where the stream stands than it need be.
    const GeoPoint here = gf_acPoint(aircraft);
    const double sideFeet = std::min(aircraft.radiusNm, kPushTurnNm) * kFeetPerNm;
    const GeoPoint control = gf_destinationPoint(here, aircraft.heading + std::numbers::pi, sideFeet);
    const GeoPoint end = gf_destinationPoint(control, *heard.trueHeading + std::numbers::pi, sideFeet);
    const double paceKt = std::min(aircraft.taxiSpeedKt, kPushCeilingKt);
    PosSample start = taxiSample(aircraft, here);
    start.groundSpeedKt = paceKt;
    start.dueTick = dueIn(1);
    PosSample through = taxiSample(aircraft, control);
    through.groundSpeedKt = paceKt;
    PosSample last = through;
    last.lat = end.lat;
    last.lon = end.lon;
    const double wayNm = 2.0 * sideFeet / kFeetPerNm;
    last.dueTick = dueIn(1 + std::max(gf_roundTicks(wayNm / paceKt * kTicksPerHour),
                                      gf_roundTicks(std::fabs(turned) / std::max(aircraft.turnRateBase, 1e-6))));
    through.dueTick = gf_roundTicks((static_cast<double>(start.dueTick) + last.dueTick) / 2.0);
    aircraft.samples.clear();
    aircraft.samples.push_back(start);
    aircraft.samples.push_back(through);
    aircraft.samples.push_back(last);
    aircraft.pushBackAltEnd = last;
    aircraft.turnSide[0] = turned > 0.0 ? 1 : 0;
    aircraft.turnSide[1] = 1;
    aircraft.targetBearing = aircraft.heading;
    aircraft.turningToBearing = 0;
    aircraft.refillState = 0;
    aircraft.holding = 0;
    aircraft.holdStartTick = 0;
    gf_setPhase(aircraft, AcPhase::pushing_back);
    aircraft.pushBackCountdown = 2;
    aircraft.pushFollows = PushFollows::no;
    aircraft.heardWhilePushing.reset();
    return true;
}

void lf_pullOut(LiveAc& aircraft) {
    aircraft.leavingStand = 0;
    aircraft.refillState = 0;
    if (aircraft.samples.empty()) return;
    const GeoPoint target = gf_destinationPoint(GeoPoint{aircraft.standLat, aircraft.standLon},
                                                aircraft.standHeading, kPullOutRadii * aircraft.radiusNm * kFeetPerNm);
    aircraft.samples.front().groundSpeedKt = aircraft.taxiSpeedKt;
    PosSample ahead = taxiSample(aircraft, target);
    ahead.trackDeg = aircraft.standHeading * kRadToDeg;
    ahead.dueTick = dueIn(taxiTicks(aircraft, gf_distanceNm(gf_acPoint(aircraft), target)));
    aircraft.samples.resize(1);
    aircraft.samples.push_back(ahead);
    gf_setPhase(aircraft, AcPhase::taxi);
    aircraft.targetBearing = aircraft.heading;
    allLightsOn(aircraft);
    gf_queueEngineStart(aircraft.objectId);
    gf_setThrottle(aircraft, 0);
    gf_setFlaps(aircraft, 1);
    gf_log(fmt::format("{:8}: {:8} pulling out", lf_standNameById(aircraft.standId), aircraft.callsign));
}

void lf_offThePad(LiveAc& aircraft) {
    aircraft.leavingStand = 0;
    aircraft.refillState = 0;
    gf_setPhase(aircraft, AcPhase::taxi);
    aircraft.targetBearing = aircraft.heading;
    allLightsOn(aircraft);
    gf_queueEngineStart(aircraft.objectId);
    gf_log(fmt::format("{:8}: {:8} off the pad", lf_standNameById(aircraft.standId), aircraft.callsign));
}

void lf_towedParks(LiveAc& aircraft) {
    const Stand* stand = aircraft.standId >= 1 ? gf_standById(aircraft.standId) : nullptr;
    if (stand != nullptr && stand->occupied != 0) {
        // Another aircraft holds the stand: this one goes, the holder keeps it.
        aircraft.refillState = 1;
        removeAircraftFromSim(aircraft);
        gf_setStandTaken(aircraft.standId, 1);
        return;
    }
    if (gf_distanceNm(gf_acPoint(aircraft), GeoPoint{aircraft.standLat, aircraft.standLon}) > kArrivedNm) {
        gf_setPhase(aircraft, AcPhase::taxi);
        return;
    }
    gf_setPhase(aircraft, AcPhase::parked);
    aircraft.parkedAt = g_daySlot.load();
    if (aircraft.towed != 0) gf_log(fmt::format("          towed aircraft {} parks", aircraft.callsign));
    if (!aircraft.samples.empty()) aircraft.samples.front().stationary = 1;
    aircraft.parkedSince = g_engineServices.systemTime100ns();
    aircraft.standDistMax = 0.0;
    aircraft.standReportsSeen = 0;
    aircraft.standWanderNm = 0.0;
    aircraft.awayCount = 0;
    lf_placeAtStand(aircraft);
    lf_resetAcConfig(aircraft);
    gf_log(fmt::format("{:8}: {:8} arrived at stand", lf_standNameById(aircraft.standId), aircraft.callsign));
    g_replaceCheckIds.push_back(aircraft.hexId);
    g_engineServices.addRealStandOption(aircraft.standId, aircraft, kUseArrived);
    lf_removeMaxParkExceeded(0);
}

void lf_placeAtStand(LiveAc& aircraft) {
    if (aircraft.modelKey.cargo == 0 || aircraft.standCargo != 0) return;
    Stand* stand = aircraft.standId >= 1 ? gf_standById(aircraft.standId) : nullptr;
    if (stand == nullptr || stand->cargo == 0) return;
    // A cargo aircraft whose stand was not for cargo when it chose it: the
    // stand's flag goes, and the changed stand is written with the airport's file.
    stand->cargo = 0;
    stand->cargoChanged = 1;
    gf_noteStandChange();
}
