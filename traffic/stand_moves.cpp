#include "traffic/stand_moves.h"

#include <fmt/format.h>

#include <numbers>
#include <optional>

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
}  // namespace

void lf_startPushBack(LiveAc& aircraft) {
    aircraft.refillState = 0;
    const double back = gf_wrapHeading(aircraft.standHeading + std::numbers::pi);
    const Stand* stand = aircraft.standId >= 1 ? gf_standById(aircraft.standId) : nullptr;
    if (stand == nullptr || aircraft.samples.empty()) return;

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
