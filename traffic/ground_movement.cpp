#include "traffic/ground_movement.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "airports/airport_services.h"
#include "foundation/geodesy.h"
#include "simlink/request_queues.h"
#include "traffic/ai_controls.h"
#include "traffic/air_motion.h"
#include "traffic/engine_jobs.h"
#include "traffic/engine_services.h"
#include "traffic/known_samples.h"
#include "traffic/motion_math.h"
#include "traffic/report_gate.h"
#include "traffic/stand_moves.h"
#include "traffic/stand_parking.h"
#include "traffic/state.h"
#include "traffic/taxi_stretch.h"

namespace {
struct NearUserRow {
    double distanceNm;
    double altitudeFt;
    double lateralFt;
};
constexpr NearUserRow kNearUserRows[] = {{4.0, 1000.0, 700.0}, {6.0, 3000.0, 4000.0}};

constexpr double kFiftyMetresNm = 0.02699784017278618;
constexpr double kHundredMetresNm = 100.0 / kMetersPerNm;
constexpr double kThirtyMetresNm = 0.01619870410367171;
// An arrival whose stream comes to rest ahead turns in towards a stand there
// from this near (the nose comes round onto the stand's axis on the way).
constexpr double kTurnInNm = 70.0 / kMetersPerNm;
// Driving the rest of a long way to where its stream rests, an arrival looks
// for a stand there again from this far short of it, within turn-in reach.
constexpr double kLookAgainNm = 60.0 / kMetersPerNm;
// Heard at rest after a silence it stood through this long (ticks) or
// longer, while the aircraft drives on there this near straight ahead, its
// stream stood there: the aircraft creeps in onto the stand.
constexpr std::int64_t kStoodUnheardTicks = 1000;
constexpr double kStraightToTheRestRad = 10.0 * kDegToRad;
// A departure bends its way onto a stand's axis once where its stream rests
// lies this near ahead of its nose: on its way there, not across the apron.
constexpr double kWaitAheadRad = 60.0 * kDegToRad;
constexpr double kNoTurnDeg = 3.0;
constexpr double kMidSampleTurnDeg = 45.0;
constexpr double kCurveTurnDeg = 160.0;
// A pace this many times another is a change the curve would hide.
constexpr double kPaceChangeShare = 2.0;
constexpr double kMidSampleMostKt = 43.0;
constexpr std::int32_t kMidSampleGapTicks = 600;
constexpr double kSpeedChangeKt = 5.0;
constexpr double kCreepKt = 5.0;
// Under this (kt) a speed field or the pace of the positions shows no motion.
constexpr double kStandingShownKt = 2.0;
// A stream going on to its next report at less than this share of the pace
// it came in at stood meanwhile.
constexpr double kCameToRestShare = 0.5;
constexpr std::int64_t kQuietBesideAStandTicks = 6000;
// Creeping onto a stand late, its nose comes round onto the stand's heading
// in no less than this.
constexpr std::int32_t kLeastRoundTicks = 300;
// A control point of a taxi curve is brought onto the line ahead of the nose
// when it lies at least this share of its distance ahead.
constexpr double kControlAheadShare = 0.25;
constexpr double kControlShiftM = 10.0;
constexpr double kBehindNm = 0.5 / kMetersPerNm;  // farther from a standing sample than this is behind it
constexpr double kLeastStreamKt = 5.0;
constexpr double kCatchUpFactor = 2.0;
// An aircraft this many times as fast as its stream at least catches up.
constexpr double kCatchUpLeastShare = 1.2;
// Positions show a stream faster than its speed fields by this share at most
// (a roll's fields may lag a little); more is a report off the way.
constexpr double kPositionsShare = 1.25;
// Over this long (ticks) the positions of the reports queued show the
// stream's speed whatever its speed fields say (stale at a take-off roll's
// start, say): the feed's grid steps average out, and a stray report no
// aircraft could have reached is not among them.
constexpr std::int64_t kLongSpanTicks = 1000;
// Samples this far apart in the stream bridge a pause of the feed.
constexpr std::int64_t kPauseTicks = 2000;
// An aircraft this far off the way a stream comes back along towards it
// turns in onto the way this far short of where it meets it (see lf_leadIn).
constexpr double kLeadInAsideM = 70.0;
constexpr double kLeadInRad = 20.0 * kDegToRad;
constexpr double kLeadInWayLeastM = 60.0;
// A stream's way on from a report this near the way square across from the
// aircraft's line to it left that line there.
constexpr double kSquareOffRad = 30.0 * kDegToRad;
// At its last sample this long after it fell due, the aircraft waited there.
constexpr std::int64_t kWaitedAtTheLastTicks = 500;
// A landing's roll-out is down to a taxi's pace this long after the feed
// last heard it rolling.
constexpr double kRollOutSlowedS = 30.0;
constexpr double kRollAheadDeg = 20.0;
// An aircraft this far beside a run's line and behind its report joins the
// line before it rolls.
constexpr double kJoinLeastM = 30.0;
// A turn whose second leg is this many times the first and this long.
constexpr double kLopsidedShare = 4.0;
constexpr double kLopsidedLeastM = 200.0;
// A roll goes within this of the way its track fields show.
constexpr double kAlongTracksDeg = 30.0;
// A leg timed at taxi speed comes out this much faster, its due tick rounded.
constexpr double kPaceRoundingKt = 1.0;
// A stream's fields that fall by more than this from one report to the next
// slow down (less is the noise of a field).
constexpr double kSlowsKt = 3.0;
// A report this far beside the line of a roll lies off the runway.
constexpr double kOffTheRollM = 60.0;
constexpr double kRollOutExitKt = 10.0;
// A run's line is drawn between reports at least this far apart.
constexpr double kRunLineLeastM = 100.0;
// A run's line fitted through its reports is drawn back at most this many
// times as far as they spread along it.
constexpr double kRunLineBackTimes = 2.0;
// Reports farther on within this of the way the near ones show go the same
// way, more exactly shown.
constexpr double kSameWayDeg = 15.0;
// Reports this far apart (ticks) show a run's pace by their positions (the
// feed's noise is a few metres of it); no run is faster than this.
constexpr double kRunShownOverTicks = 200.0;
constexpr double kFastestRunKt = 220.0;
// A roll goes on this share of its distance beside the line it came along
// at most (a few degrees off it).
constexpr double kLinedUpAsideShare = 0.06;
// How fast an aircraft starting to taxi speeds up (m/s each second).
constexpr double kSpeedUpMps2 = 0.5;
// A helicopter lifting into a hover-taxi is at its pace within a few seconds.
constexpr double kHoverSpeedUpMps2 = 2.0;

}  // namespace

double gf_taxiCeilingKt(SizeCategory category) {
    switch (category) {
        case SizeCategory::Light:
            return 20.0;
        case SizeCategory::Rotorcraft:
            return 40.0;
        default:
            return 30.0;
    }
}

namespace {

// A sample of the aircraft's own (no stream's time, on the ground, moving)
// at `at`, going `wayRad` at `kt`, the rest as the report `from`.
PosSample lf_ownTaxiSample(const PosSample& from, const GeoPoint& at, double wayRad, double kt) {
    PosSample own = from;
    own.lat = at.lat;
    own.lon = at.lon;
    own.groundSpeedKt = own.trueAirspeedKt = kt;
    own.trackDeg = wayRad * kRadToDeg;
    own.streamTick = 0;
    own.silenceS = 0.0F;
    own.stationary = 0;
    own.airborne = 0;
    return own;
}

// The length (nm) of the way to s1: along the curve, or straight from where
// the aircraft is.
double wayToNextNm(const LiveAc& aircraft) {
    if (gf_hasCurve(aircraft.curve)) return gf_curveLengthM(aircraft.curve, aircraft.curve.t, 1.0) / kMetersPerNm;
    return gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(aircraft.samples[1]));
}

std::int32_t now() { return g_tick.load(std::memory_order_relaxed); }

double distanceNm(const PosSample& a, const PosSample& b) {
    return gf_distanceNm(gf_samplePoint(a), gf_samplePoint(b));
}

// The curve's turn in ticks: 90 degrees at the turn rate (radians per tick,
// so "a / turnRate / 100" is the count the motion tables were tuned for).
std::int32_t turnTicks(double angleDeg, double turnRate) {
    return gf_roundTicks(angleDeg / turnRate / 100.0);
}

// A parked aircraft whose stream leaves the stand: forwards when the stream
// lies ahead of the stand, backwards otherwise.
void lf_leaveParked(LiveAc& aircraft) {
    if (aircraft.sizeCategory == SizeCategory::Rotorcraft) {
        lf_offThePad(aircraft);
        return;
    }
    const PosSample& last = aircraft.samples.back();
    const double bearing = gf_bearingRad(GeoPoint{aircraft.standLat, aircraft.standLon}, gf_samplePoint(last));
    const double offDeg = std::round(gf_normaliseRad(bearing - aircraft.standHeading) * kRadToDeg);
    if (std::fabs(offDeg) < 90.0)
        lf_pullOut(aircraft);
    else
        lf_startPushBack(aircraft);
}

void lf_pushBackStep(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    // A push that follows its stream ends at its aim (reports that moved the
    // aim on did so while the aircraft was on its way), unless it waits
    // there for the next; one that ends with no report of its end heard may
    // resume, pushed back (see lf_resumeThePush).
    const bool stalled = aircraft.pushFollows == PushFollows::following;
    if (aircraft.pushFollows != PushFollows::no) {
        if (lf_pushWaitsForItsStream(aircraft)) return;
        aircraft.pushFollows = PushFollows::no;
        aircraft.pushBackCountdown = 1;
    }
    --aircraft.pushBackCountdown;
    if (aircraft.pushBackCountdown == 1) {
        if (aircraft.turnSide[1] != 0 && queue.size() >= 3) {
            if (aircraft.turnSide[0] != 0) queue.back() = aircraft.pushBackAltEnd;
            lf_buildCurve(aircraft);
            aircraft.curve.tStep = 1.0 / std::max(turnTicks(90.0, aircraft.turnRate), 1);
            aircraft.curve.angleDeg = 90.0;
        } else if (queue.size() >= 3) {
            queue.pop_back();  // a straight push-back
        }
        return;
    }
    if (aircraft.pushBackCountdown >= 1) return;
    // The stream heard meanwhile with its nose come round (or, where the
    // reports since show no nose, the one that showed where a push that
    // followed them ends): the push ends in that turn, from the sample
    // reached now.
    const std::optional<PosSample> endHeard = std::exchange(aircraft.pushEndHeard, std::nullopt);
    if ((aircraft.heardWhilePushing && lf_turnAtThePushsEnd(aircraft, *aircraft.heardWhilePushing)) ||
        (endHeard && lf_turnAtThePushsEnd(aircraft, *endHeard))) {
        queue.push_front(queue.front());
        return;
    }
    aircraft.targetBearing = aircraft.heading;
    gf_queueEngineStart(aircraft.objectId);
    gf_setThrottle(aircraft, 0);
    gf_setFlaps(aircraft, 1);
    gf_setPhase(aircraft, AcPhase::pushed_back);
    aircraft.pushBackCountdown = 1;
    aircraft.pushFollows = stalled ? PushFollows::stalled : PushFollows::no;
    aircraft.lastPushBackDist = kNoReportSinceThePushNm;
    aircraft.pushedStoodLat = aircraft.pushedStoodLon = 0.0;
    aircraft.refillState = 0;
    aircraft.leavingStand = 0;
    // A report farther from the stand than the push took the aircraft shows
    // the stream gone on, and so does one off the stand the other way (the
    // stream standing on another stand); one nearer, on the push's way, is
    // the stream's own push still coming.
    const GeoPoint stand{aircraft.standLat, aircraft.standLon};
    if (const std::optional<PosSample> heard = std::exchange(aircraft.heardWhilePushing, std::nullopt)) {
        const double pushedNm = gf_distanceNm(stand, gf_acPoint(aircraft));
        const double offStandNm = gf_distanceNm(stand, gf_samplePoint(*heard));
        if (offStandNm > pushedNm ||
            (offStandNm > kStandingNoiseNm &&
             gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(*heard)) > pushedNm + kStandingNoiseNm))
            decodeExisting(aircraft, *heard);
    }
}

// Whether the stream goes much faster from s1 on than to it (a roll
// starting after a slow line-up): a curve through s1, which only shapes the
// way to s2, would spread the leg's time evenly and leave early. (A sharper
// turn, onto the runway, say, keeps its curve: turning at s1 it would leave
// late.)
bool lf_speedsUpAt(const PosSample& s0, const PosSample& s1, const PosSample& s2) {
    const double before = static_cast<double>(static_cast<std::int64_t>(s1.dueTick) - s0.dueTick);
    const double after = static_cast<double>(static_cast<std::int64_t>(s2.dueTick) - s1.dueTick);
    if (before <= 0.0 || after <= 0.0) return false;
    const double beforeKt = distanceNm(s0, s1) * kTicksPerHour / before;
    const double afterKt = distanceNm(s1, s2) * kTicksPerHour / after;
    return afterKt - beforeKt > kSpeedChangeKt && afterKt > kPaceChangeShare * beforeKt;
}

// Whether a turn at s1 joins a short leg to a far longer one (a line-up onto
// a run that goes on a kilometre): a curve through s1 as its control point
// would swing wide across the field long before the corner; the aircraft
// turns at the corner instead.
bool lf_lopsidedTurn(const PosSample& s0, const PosSample& s1, const PosSample& s2) {
    const double first = distanceNm(s0, s1) * kMetersPerNm, second = distanceNm(s1, s2) * kMetersPerNm;
    return second > kLopsidedShare * first && second > kLopsidedLeastM;
}

// Legs from s0 to s1 and on to s2, one shorter than a stretch and neither
// longer than 50 m: the turn at s1 is the feed's noise as much as a move.
bool lf_noiseBetweenLegs(const PosSample& s0, const PosSample& s1, const PosSample& s2) {
    return (gf_withinAStretch(s0, s1) || gf_withinAStretch(s1, s2)) && distanceNm(s0, s1) <= kFiftyMetresNm &&
           distanceNm(s1, s2) <= kFiftyMetresNm;
}

// Whether s1 lies off the runway beside a run from s0 to s2: the stream
// goes from one to the other along both their track fields, faster than the
// aircraft taxies at s2, and a run never goes 60 m sideways and back. The
// report between is a jump of the feed the gate let by: a curve through it
// would swing the aircraft off the runway onto the grass, and it rolls on
// there.
bool lf_jumpBesideTheRun(const LiveAc& aircraft, const PosSample& s0, const PosSample& s1, const PosSample& s2) {
    if (s0.trackDeg == 0.0 || s2.trackDeg == 0.0 || s1.streamTick == 0 || s2.airborne != 0 ||
        s2.groundSpeedKt <= gf_taxiCeilingKt(aircraft.sizeCategory))
        return false;
    const double chordM = distanceNm(s0, s2) * kMetersPerNm;
    if (chordM <= kOffTheRollM) return false;
    const double way = gf_bearingRad(gf_samplePoint(s0), gf_samplePoint(s2));
    if (gf_headingDifferenceDeg(way, s0.trackDeg * kDegToRad) > kAlongTracksDeg ||
        gf_headingDifferenceDeg(way, s2.trackDeg * kDegToRad) > kAlongTracksDeg)
        return false;
    const double toS1M = distanceNm(s0, s1) * kMetersPerNm;
    const double off = gf_normaliseRad(gf_bearingRad(gf_samplePoint(s0), gf_samplePoint(s1)) - way);
    return toS1M * std::fabs(std::sin(off)) > kOffTheRollM;
}

// Taxi turns: a curve through s1, a mid sample before a sharp turn, or a
// mid sample where the speed changes much.
void lf_taxiTurn(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue[1].stationary != 0) return;
    // A helicopter goes straight from sample to sample (it turns on the
    // spot, and lifting off it climbs straight to its sample in the air):
    // no curve or mid sample shapes its way.
    if (aircraft.sizeCategory == SizeCategory::Rotorcraft) return;
    if (queue.size() >= 3 && lf_jumpBesideTheRun(aircraft, queue[0], queue[1], queue[2])) {
        queue.erase(queue.begin() + 1);
        aircraft.targetBearing = gf_bearingRad(gf_samplePoint(queue[0]), gf_samplePoint(queue[1]));
    }
    if (queue.size() >= 3 && queue[2].stationary == 0) {
        const double turnDeg = std::fabs(gf_turnAngle(aircraft) * kRadToDeg);
        // A leg shorter than the feed's noise shows no turn: its way is the
        // noise's. Nor does one shorter than a stretch, onto it or off it,
        // where the other is no long one either: its way is the noise as much
        // as a move (a slow taxi, a tow, a queue creeping on), and a curve
        // through the report would swing the nose round it.
        if (turnDeg <= kNoTurnDeg || gf_withinTheNoise(queue[0], queue[1]) || gf_withinTheNoise(queue[1], queue[2]) ||
            lf_noiseBetweenLegs(queue[0], queue[1], queue[2])) {
            lf_checkSpeedChange(aircraft);
        } else if (turnDeg > kMidSampleTurnDeg && distanceNm(queue[0], queue[1]) > kFiftyMetresNm &&
                   !gf_bridgesAPause(aircraft, queue[0], queue[1]) &&
                   queue[0].groundSpeedKt <= kMidSampleMostKt &&
                   static_cast<std::int64_t>(queue[1].dueTick) - queue[0].dueTick >= kMidSampleGapTicks) {
            lf_insertMidSample(aircraft);
        } else if (turnDeg <= kCurveTurnDeg && !gf_samePosition(queue[0], queue[2]) &&
                   !(turnDeg <= kMidSampleTurnDeg && lf_speedsUpAt(queue[0], queue[1], queue[2])) &&
                   !lf_lopsidedTurn(queue[0], queue[1], queue[2])) {
            lf_buildCurve(aircraft);
            aircraft.curve.angleDeg = turnDeg;
        } else {
            lf_checkSpeedChange(aircraft);
        }
    } else if (queue.size() >= 3) {
        lf_checkSpeedChange(aircraft);
    } else if (aircraft.refillState < 1) {
        lf_checkSpeedChange(aircraft);
    }
    if (gf_hasCurve(aircraft.curve)) {
        aircraft.turningToBearing = 0;
    } else {
        // The shorter way round: 359 and 1 degrees are 2 degrees apart.
        aircraft.turnToBearingDeg = gf_headingDifferenceDeg(aircraft.heading, aircraft.targetBearing);
        aircraft.turningToBearing = aircraft.turnToBearingDeg > kNoTurnDeg ? 1 : 0;
    }
}

// The pace (kt) at which an aircraft behind the delayed stream makes up the
// way: twice the pace the positions of its samples show from sample `from`
// on, at taxi speed at most; none on a take-off run or a roll-out still
// faster than a taxi, whose pace is the stream's (one rolled out, standing on
// the runway through a pause of the feed, say, makes the way up as a taxi).
double lf_behindKt(const LiveAc& aircraft, std::size_t from) {
    if (aircraft.takeOffSeen != 0) return 0.0;
    if (aircraft.landed != 0 && gf_ownGroundSpeedKt(aircraft) > gf_taxiCeilingKt(aircraft.sizeCategory)) return 0.0;
    const double kt = std::min(gf_streamSpeedOnKt(aircraft, from), gf_taxiCeilingKt(aircraft.sizeCategory));
    return kt > 0.0 ? gf_groundCeilingKt(aircraft, kt) : 0.0;
}

// Whether the stream stood at a report taken: neither its speed field nor
// the positions over the ten seconds before it show it moving (a slow tow
// the aircraft stopped behind when its samples ran out shows its motion),
// or they show it coming in at a crawl and its next sample lies much
// nearer than going on at that pace till then takes it (it came to rest,
// then the feed was quiet a while).
bool lf_streamStoodAt(const LiveAc& aircraft, const PosSample& at, const PosSample& next) {
    if (at.streamTick == 0) return false;
    for (std::size_t k = 0;; ++k) {
        const PosSample* report = gf_takenReport(aircraft, k);
        if (report == nullptr || report->streamTick < at.streamTick) return false;
        if (report->streamTick != at.streamTick) continue;
        if (report->groundSpeedKt >= kStandingShownKt) return false;
        const double shownKt = gf_shownUpToKt(aircraft, *report);
        if (shownKt < kStandingShownKt) return true;
        const double ticks = static_cast<double>(static_cast<std::int64_t>(next.dueTick) - report->streamTick);
        return ticks > 0.0 && distanceNm(at, next) * kTicksPerHour / ticks < kCameToRestShare * shownKt;
    }
}

// The pace (kt) the stream goes on at from s1 to s2; 0 without s2 going on.
double paceOnFromS1Kt(const std::deque<PosSample>& queue) {
    if (queue.size() < 3 || queue[2].stationary != 0 || queue[2].dueTick <= queue[1].dueTick) return 0.0;
    return distanceNm(queue[1], queue[2]) * kTicksPerHour /
           static_cast<double>(static_cast<std::int64_t>(queue[2].dueTick) - queue[1].dueTick);
}

// Standing at s0, the stream runs off faster than any taxi (its field at s1,
// or the pace the gate found its positions show, or the pace on from s1): a
// take-off run from a standing start. The ticks its nose takes to come round
// onto the way to s1 first, turning on the spot at twice its rate (the last
// of the turn it makes rolling); none when it is no run.
std::optional<std::int32_t> takeOffRunFromStanding(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    const double ceilingKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    // (A sample of its own, the join onto a run's line say, is taxied to.)
    if (aircraft.sizeCategory == SizeCategory::Rotorcraft || queue[1].streamTick == 0 ||
        std::max(queue[1].groundSpeedKt, paceOnFromS1Kt(queue)) <= ceilingKt)
        return std::nullopt;
    const double offNose = std::fabs(
        gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), gf_samplePoint(queue[1])) - aircraft.heading));
    const double onTheSpot = std::max(offNose - kCreepRoundOffRad, 0.0);
    return aircraft.turnRateBase > 0.0 ? gf_roundTicks(onTheSpot / (2.0 * aircraft.turnRateBase)) : 0;
}

// Ticks to go from standing at s0 to s1, speeding up to s1's speed as an
// aircraft starting to taxi does, and on at it: a sample far on at taxi
// speed (the feed's next report a quarter minute after the stream moved off)
// is no speed-up all the way there, which would have the aircraft leave long
// before the delayed stream. Its speed is s1's, or, where s1 shows a
// crawl, s2's where the stream goes on faster (up to taxi speed: a speed
// field a few knots low says the stream crawled there). A speed field of 0
// on a sample that moved is stale: its speed is the one its position shows
// on the way to s2. Without s2 going on from it (its report still waits at
// the gate, or lies on s1's node of the feed's coarse grid), where the
// stream stood at s0 and s1's field shows no motion (under 2 kt, a stale
// field's noise) it moved off at some unknown time before s1: at a
// creep, so that the aircraft does not roll off long before the delayed
// stream did. On a take-off run from a standing start, s1 is about as fast
// as the run goes on from it where its field shows no more than a taxi's
// pace (it lags the run), and the nose first comes round onto the runway.
// Otherwise none (0).
std::int32_t ticksFromStanding(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    const double ceilingKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    double speedKt = queue[1].groundSpeedKt;
    const double onKt = paceOnFromS1Kt(queue);
    const bool goesOn = onKt > 0.0;
    if (speedKt <= 0.0 && goesOn) speedKt = onKt;
    const std::optional<std::int32_t> comeRound = takeOffRunFromStanding(aircraft);
    if (comeRound && speedKt <= kPositionsShare * ceilingKt) speedKt = std::max(speedKt, onKt);
    if (goesOn && speedKt < kCreepKt) speedKt = std::max(speedKt, std::min(queue[2].groundSpeedKt, ceilingKt));
    if (speedKt < kStandingShownKt && !goesOn && lf_streamStoodAt(aircraft, queue[0], queue[1])) speedKt = kCreepKt;
    if (speedKt <= 0.0) return 0;
    const double metres = distanceNm(queue[0], queue[1]) * kMetersPerNm;
    const double mps = speedKt * kMetersPerNm / 3600.0;
    const double speedUp = aircraft.sizeCategory == SizeCategory::Rotorcraft ? kHoverSpeedUpMps2 : kSpeedUpMps2;
    const double speedUpM = mps * mps / (2.0 * speedUp);
    const double seconds = metres <= speedUpM ? 2.0 * metres / mps : metres / mps + mps / (2.0 * speedUp);
    return std::max(gf_roundTicks(seconds * 100.0) + comeRound.value_or(0), kMinSampleTicks);
}

// The way (radians) the stream goes on from a report it resumed with: to the
// first report queued after it that lies far enough on to show a way, else
// its track field (none: it had none). A run goes straight: from a report
// of one, its reports farther on along much the same way show the way more
// exactly (two a few grid steps apart may be some degrees off, and drawn
// back far that is a runway's width). The farthest of them tells; where
// none lies a run's line apart, the track field does, if it goes much that
// way (a flipped one does not). A taxi's way may bend: its first tells.
std::optional<double> lf_resumedWayRad(const LiveAc& aircraft, const PosSample& to) {
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    const auto ofTheRun = [&](const PosSample& s) { return s.airborne != 0 || s.groundSpeedKt > taxiKt; };
    std::optional<double> way;
    double farthestNm = 0.0;
    for (const PosSample& s : aircraft.samples) {
        if (s.streamTick <= to.streamTick) continue;
        const double nm = distanceNm(to, s);
        if (nm < kThirtyMetresNm || nm <= farthestNm) continue;
        if (way && !(ofTheRun(to) && ofTheRun(s))) break;
        const double bearing = gf_bearingRad(gf_samplePoint(to), gf_samplePoint(s));
        if (way && gf_headingDifferenceDeg(*way, bearing) > kSameWayDeg) continue;
        way = bearing;
        farthestNm = nm;
    }
    if (way && ofTheRun(to) && farthestNm * kMetersPerNm < kRunLineLeastM && to.trackDeg != 0.0 &&
        gf_headingDifferenceDeg(*way, to.trackDeg * kDegToRad) <= kSameWayDeg)
        return to.trackDeg * kDegToRad;
    if (way) return way;
    if (to.trackDeg == 0.0) return std::nullopt;
    return to.trackDeg * kDegToRad;
}

// Whether the report taken before `to` showed the aircraft rolling (faster
// than it taxies) on the ground.
bool lf_rollingBefore(const LiveAc& aircraft, const PosSample& to) {
    const PosSample* before = gf_takenBefore(aircraft, to);
    return before != nullptr && before->airborne == 0 &&
           before->groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory);
}

// Whether the report taken before `to` showed the aircraft rolling (faster
// than it taxies) on the ground, and `to` lies well beside the line the
// roll went along to it (a runway's), however small the angle over a long
// way: the roll is no longer what the stream shows at `to`. The line is the
// way the two reports before went and, where sent, the track field: `to`
// must lie beside both (the way of two reports a few grid steps apart may
// be some degrees off, and far on that is a runway's width).
bool lf_besideTheRollBefore(const LiveAc& aircraft, const PosSample& to) {
    if (!lf_rollingBefore(aircraft, to)) return false;
    const PosSample* before = gf_takenBefore(aircraft, to);
    const PosSample* earlier = gf_takenBefore(aircraft, *before);
    const double metres = distanceNm(*before, to) * kMetersPerNm;
    const double bearing = gf_bearingRad(gf_samplePoint(*before), gf_samplePoint(to));
    const auto beside = [&](double way) {
        return metres * std::fabs(std::sin(gf_normaliseRad(bearing - way))) >
               std::max(kJoinLeastM, kLinedUpAsideShare * metres);
    };
    const bool tracked = before->trackDeg != 0.0;
    if (tracked && !beside(before->trackDeg * kDegToRad)) return false;
    if (earlier != nullptr && distanceNm(*earlier, *before) >= kThirtyMetresNm)
        return beside(gf_bearingRad(gf_samplePoint(*earlier), gf_samplePoint(*before)));
    return tracked;
}

// Whether the stream's roll through `to` goes straight ahead of the nose:
// the aircraft is lined up for it, not still taxiing to the runway. (Far
// behind `to` and well beside the roll's line, a small angle still takes it
// across the field: it is not on the runway.)
bool lf_linedUpFor(const LiveAc& aircraft, const PosSample& to) {
    if (gf_headingDifferenceDeg(aircraft.heading, gf_bearingRad(gf_acPoint(aircraft), gf_samplePoint(to))) >
        kRollAheadDeg)
        return false;
    const std::optional<double> rollRad = lf_resumedWayRad(aircraft, to);
    if (!rollRad) return true;
    const double metres = gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(to)) * kMetersPerNm;
    const double off = gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), gf_samplePoint(to)) - *rollRad);
    return gf_headingDifferenceDeg(aircraft.heading, *rollRad) <= kRollAheadDeg &&
           metres * std::fabs(std::sin(off)) <= std::max(kJoinLeastM, kLinedUpAsideShare * metres);
}

// Where the aircraft, beside the line (radians `way`) a run goes along
// through `to` and well behind `to`, joins it: the nearest point of the
// line, a sample of its own due at taxi speed. None when it lies near the
// line already, or not behind the report.
std::optional<PosSample> lf_joinOnto(const LiveAc& aircraft, const PosSample& to, double way) {
    const double north = (aircraft.lat - to.lat) * kMetresPerDegreeLat;
    const double east = gf_lonDifference(to.lon, aircraft.lon) * gf_metresPerDegreeLon(to.lat);
    const double along = north * std::cos(way) + east * std::sin(way);
    const double aside = -north * std::sin(way) + east * std::cos(way);
    // Beside the line, well behind the report: far enough to line up first.
    if (along > -kJoinLeastM || std::fabs(aside) < kJoinLeastM) return std::nullopt;
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    PosSample join = lf_ownTaxiSample(to, GeoPoint{to.lat + along * std::cos(way) / kMetresPerDegreeLat,
                                                   to.lon + along * std::sin(way) / gf_metresPerDegreeLon(to.lat)},
                                      way, taxiKt);
    join.dueTick = gsl::narrow<std::int32_t>(
        now() + std::max(gf_roundTicks(std::fabs(aside) / kMetersPerNm * kTicksPerHour / taxiKt), kMinSampleTicks));
    return join;
}

// A take-off run the stream resumed after a pause of the feed, across the
// way of an aircraft that waited for it (at the holding point, say): the
// aircraft taxies to the run's line first, at taxi speed, and lines up there;
// its run goes on along that line, not across the field to the first report
// (one heard in the air already: its line-up and roll fell in the pause).
void lf_joinTheRollsLine(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    // (A take-off seen already, its lift-off heard with the run, changes
    // nothing: the aircraft is still where it waited.)
    if (queue.size() < 2 || aircraft.phase != AcPhase::taxi || aircraft.landed != 0) return;
    const PosSample& s1 = queue[1];
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    if (!gf_bridgesAPause(aircraft, queue[0], s1)) return;
    // The report the stream resumed with may read slow (a stale 0, the
    // line-up's turn) with the run right after it: the run's reports show
    // its line.
    const PosSample* run = &s1;
    if (s1.airborne == 0 && s1.groundSpeedKt <= taxiKt) {
        if (queue.size() < 3 || (queue[2].airborne == 0 && queue[2].groundSpeedKt <= taxiKt)) return;
        run = &queue[2];
    }
    // Rolling already when the feed fell quiet (first heard rolling out,
    // its fields stale after), it waited at no holding point for a run.
    if (lf_rollingBefore(aircraft, s1)) return;
    std::optional<double> way = lf_resumedWayRad(aircraft, *run);
    if (!way && run != &s1) way = lf_resumedWayRad(aircraft, s1);
    if (!way) return;
    const std::optional<PosSample> join = lf_joinOnto(aircraft, s1, *way);
    if (!join) return;
    queue.insert(queue.begin() + 1, *join);
}

// A sample's speed field as its report said it (a sample's own may have
// been set for the motion's sake: a hold's 0, say). The gate's report where
// it still keeps it, else the field the record came with: a sample reached
// late (after a pause of the feed) may be older than all the gate keeps.
double lf_reportedKt(const LiveAc& aircraft, const PosSample& sample) {
    const double kt = sample.groundSpeedKt;
    if (sample.streamTick == 0) return kt;
    for (std::size_t k = 0; const PosSample* report = gf_takenReport(aircraft, k); ++k)
        if (report->streamTick == sample.streamTick) return std::max(kt, report->groundSpeedKt);
    return std::max(kt, static_cast<double>(sample.heardKt));
}

// Whether the stream's reports from `from` on slow down: one of them reads
// slower than `from` by more than a field's noise, none faster, none in the
// air (a take-off run's fields rise, a stale one's hold).
bool lf_slowsFrom(const LiveAc& aircraft, const PosSample& from) {
    if (from.streamTick == 0) return false;
    const double fromKt = lf_reportedKt(aircraft, from);
    bool slower = false;
    for (const PosSample& s : aircraft.samples) {
        if (s.streamTick <= from.streamTick) continue;
        if (s.airborne != 0) return false;
        const double kt = lf_reportedKt(aircraft, s);
        if (kt > fromKt + kSlowsKt) return false;
        slower = slower || kt < fromKt - kSlowsKt;
    }
    return slower;
}

// Whether the aircraft rolls on from its stream's own report, along its
// track with its nose, and the next report is already faster than a taxi
// along the same track: the start of a run from here, no turn between.
// (One held still at a report of a roll waits out a gap in the feed: it
// shows no line yet.)
bool lf_startsTheRunHere(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (queue.size() < 2) return false;
    const PosSample& s0 = queue[0];
    const PosSample& s1 = queue[1];
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    return s0.streamTick != 0 && s0.trackDeg != 0.0 && s1.streamTick > s0.streamTick && s1.airborne == 0 &&
           s1.trackDeg != 0.0 && lf_reportedKt(aircraft, s0) >= kCreepKt && gf_ownGroundSpeedKt(aircraft) >= kCreepKt &&
           s1.groundSpeedKt > taxiKt &&
           gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(s0)) <= kScatterReachNm &&
           gf_headingDifferenceDeg(aircraft.heading, s0.trackDeg * kDegToRad) <= kRollAheadDeg &&
           gf_headingDifferenceDeg(s0.trackDeg * kDegToRad, s1.trackDeg * kDegToRad) <= kRollAheadDeg;
}

// Reports of a run (faster than the aircraft taxies) lying well beside the
// line the aircraft is on, their track fields along it: the feed's
// positions jump while its fields hold, and a run never goes 60 m sideways.
// Each is brought onto the line, as far along it as it lay: the aircraft
// rolls on down the runway, not across the grass to it. The line runs along
// the track fields through the aircraft, rolling with its nose along them
// or standing where its stream stood before the run (its nose may point
// anywhere: it came onto the runway round a bend).
// (A field read 0 amid the run's is the run's too; a report slower than a
// taxi may be turning off. A landing's roll-out turns off at its exit, not
// along the line, at no more than a few knots over a taxi's pace; a report
// after a pause of the feed may have turned off meanwhile.)
void lf_keepToTheRollsLine(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (aircraft.groundMode == 0 || aircraft.sizeCategory == SizeCategory::Rotorcraft) return;
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    // A roll-out's reports still this much faster than a taxi are its roll,
    // however far beside it they lie: none turns off the runway that fast.
    const double runKt = aircraft.landed != 0 ? taxiKt + kRollOutExitKt : taxiKt;
    const PosSample& s0 = queue[0];
    const bool standsWhereItStood =
        s0.streamTick != 0 && lf_reportedKt(aircraft, s0) < kStandingShownKt &&
        gf_ownGroundSpeedKt(aircraft) < kStandingShownKt &&
        gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(s0)) <= kScatterReachNm;
    // Taxiing, the aircraft is on no run: a report at a run's pace is a jump
    // the gate read as one, not a roll along its nose, and so is the sample
    // it is on (however fast its field): the line it goes along is no
    // runway's. One that stands on its stream's report as the run starts
    // from it, its nose along that report's track, is on the runway's line
    // however slowly it rolls yet.
    if (!standsWhereItStood && !lf_startsTheRunHere(aircraft) &&
        gf_ownGroundSpeedKt(aircraft) <= taxiKt + kPaceRoundingKt)
        return;
    struct Beside {
        std::size_t k;
        double along, aside;
    };
    std::vector<Beside> runs;
    bool run = false;
    for (std::size_t k = 1; k < queue.size(); ++k) {
        const PosSample& s = queue[k];
        if (s.airborne != 0 || s.streamTick == 0 || s.stationary != 0 || s.silenceS * 100.0 >= kPauseTicks) break;
        run = s.groundSpeedKt > runKt || (run && s.groundSpeedKt == 0.0);
        if (!run || s.trackDeg == 0.0) break;
        const double way = s.trackDeg * kDegToRad;
        if (!standsWhereItStood && gf_headingDifferenceDeg(aircraft.heading, way) > kRollAheadDeg) break;
        const double north = (s.lat - aircraft.lat) * kMetresPerDegreeLat;
        const double east = gf_lonDifference(aircraft.lon, s.lon) * gf_metresPerDegreeLon(aircraft.lat);
        runs.push_back({k, north * std::cos(way) + east * std::sin(way), -north * std::sin(way) + east * std::cos(way)});
    }
    for (const Beside& b : runs) {
        if (b.along <= 0.0 || std::fabs(b.aside) <= kOffTheRollM) continue;
        // Jumps lie each their own way; reports of the run beside the
        // aircraft's line as far as each other show the runway there, the
        // aircraft off it (come round a bend behind a run heard after a
        // pause of the feed, say): it has yet to get onto that line.
        if (std::any_of(runs.begin(), runs.end(), [&](const Beside& o) {
                return o.k != b.k && std::fabs(o.aside - b.aside) <= kJoinLeastM;
            }))
            continue;
        PosSample& s = queue[b.k];
        const double way = s.trackDeg * kDegToRad;
        s.lat = aircraft.lat + b.along * std::cos(way) / kMetresPerDegreeLat;
        s.lon = aircraft.lon + b.along * std::sin(way) / gf_metresPerDegreeLon(aircraft.lat);
    }
}

// Having waited out a pause of the feed where its stream was last heard
// moving, the aircraft is behind the delayed stream, which went on along the
// way to the report it resumed with at the pace its positions show over the
// pause. It catches up at its ceiling's pace (twice the stream's, taxi speed
// at most) to where it meets the stream on that way, a sample of its own,
// and goes on from there at the stream's pace: not at one pace all the way,
// behind until it gets there. (One that stood when the feed fell quiet left
// at some unknown time: the aircraft makes that way up as it did.)
void lf_catchUpOverThePause(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    // (A curve through s1 shapes the way on to s2: no meeting on the way to s1.)
    if (queue.size() < 2 || aircraft.landed != 0 || aircraft.takeOffSeen != 0 ||
        aircraft.sizeCategory == SizeCategory::Rotorcraft || gf_hasCurve(aircraft.curve))
        return;
    const PosSample& s0 = queue[0];
    const PosSample& s1 = queue[1];
    if (s0.streamTick == 0 || s1.streamTick <= s0.streamTick || s1.stationary != 0 || s1.airborne != 0 ||
        s1.groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory) || !gf_bridgesAPause(aircraft, s0, s1) ||
        lf_streamStoodAt(aircraft, s0, s1))
        return;
    const double wayNm = distanceNm(s0, s1);
    const double streamPerTick = wayNm / static_cast<double>(static_cast<std::int64_t>(s1.streamTick) - s0.streamTick);
    const double streamKt = streamPerTick * kTicksPerHour;
    const double ownPerTick = gf_groundCeilingKt(aircraft, streamKt) / kTicksPerHour;
    const double t0 = now();
    const double streamGoneNm = streamPerTick * (t0 - s0.streamTick);
    if (ownPerTick <= kCatchUpLeastShare * streamPerTick || streamGoneNm < kScatterReachNm) return;
    // Where the aircraft going at its pace from s0 now and the stream going on
    // at its pace from s0 since it was there meet.
    const double meetTick = (ownPerTick * t0 - streamPerTick * s0.streamTick) / (ownPerTick - streamPerTick);
    const double meetNm = ownPerTick * (meetTick - t0);
    if (meetNm >= wayNm - kScatterReachNm) return;
    const double share = meetNm / wayNm;
    PosSample meet = s1;
    meet.lat = s0.lat + (s1.lat - s0.lat) * share;
    meet.lon = s0.lon + gf_lonDifference(s0.lon, s1.lon) * share;
    meet.groundSpeedKt = streamKt;
    meet.streamTick = 0;
    meet.silenceS = 0.0F;
    meet.dueTick = gsl::narrow<std::int32_t>(std::llround(meetTick));
    queue.insert(queue.begin() + 1, meet);
}

// An aircraft standing still (s0 at 0 kt) whose next sample moves leaves
// when the delayed stream does: as late as speeding up from 0 to s1's speed
// still brings it to s1 by s1's due tick. Until then it stands: a standing
// copy of s0 due then becomes s1. True when it waits.
bool lf_waitToLeave(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue[0].groundSpeedKt != 0.0 || queue[1].stationary != 0) return false;
    const std::int32_t leaving = ticksFromStanding(aircraft);
    std::int64_t wait = static_cast<std::int64_t>(queue[1].dueTick) - now() - leaving;
    // A run is no sooner than the delayed stream stood lined up at s0 (its
    // nose round onto the runway by then): however late for s1 that brings
    // it, it rolls there no faster than the stream, rather than seconds
    // before it.
    if (const std::optional<std::int32_t> comeRound = takeOffRunFromStanding(aircraft);
        comeRound && leaving != 0 && queue[0].streamTick != 0)
        wait = std::max(wait, static_cast<std::int64_t>(queue[0].streamTick) - now() - *comeRound);
    if (leaving == 0 || wait <= kMinSampleTicks) return false;
    PosSample standing = queue[0];
    standing.stationary = 1;
    standing.dueTick = gsl::narrow<std::int32_t>(now() + wait);
    queue.insert(queue.begin() + 1, standing);
    return true;
}

// Whether the aircraft taxis in rather than out: no departure from a stand (a tow either way).
bool lf_arriving(const LiveAc& aircraft) {
    const AcPhase before = aircraft.prevPhase;
    return aircraft.phase == AcPhase::taxi && aircraft.towed == 0 && before != AcPhase::parked &&
           before != AcPhase::pushing_back && before != AcPhase::pushed_back;
}

// An aircraft that fell behind (slowed in a turn) and whose next sample
// stands still first drives the rest of the way there, at the speed it had
// (taxi speed at least), then stops: a moving copy of s1 becomes s1.
bool lf_finishTheWay(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue[1].stationary == 0) return false;
    const double restNm = gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(queue[1]));
    if (restNm <= kBehindNm) return false;
    // Close by but off to its side or behind, the sample lies inside the
    // circle the aircraft turns on at a creep: it would go round it for ever.
    // Within the stream's noise of it, it has arrived.
    const double offNose = std::fabs(
        gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), gf_samplePoint(queue[1])) - aircraft.heading));
    if (restNm <= kStandingNoiseNm && offNose >= kCreepRoundOffRad) return false;
    PosSample there = queue[1];
    there.stationary = 0;
    // On at the speed it goes (late for where the stream stands, it came on
    // faster than the stream's last field), not slowing to a crawl short of it.
    there.groundSpeedKt = std::max({queue[0].groundSpeedKt, aircraft.taxiSpeedKt, 1.0,
                                    std::min(gf_ownGroundSpeedKt(aircraft), gf_taxiCeilingKt(aircraft.sizeCategory))});
    there.dueTick = gsl::narrow<std::int32_t>(
        now() + std::max(gf_roundTicks(restNm * kTicksPerHour / there.groundSpeedKt), kMinSampleTicks));
    if (queue[1].dueTick <= there.dueTick) queue[1].dueTick = there.dueTick + kMinSampleTicks;
    queue.insert(queue.begin() + 1, there);
    return true;
}

// An aircraft armed for its take-off that fell behind on its own way onto
// the run's line (it sped up from a stand-still, came round a turn) has not
// got there when that sample falls due: it drives the rest of the way there
// at taxi speed before it goes on, rather than cutting the corner and
// rolling onto the runway from beside it.
void lf_finishTheLineUp(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    const PosSample& s0 = queue[0];
    if (aircraft.takeOffSeen == 0 || aircraft.phase != AcPhase::taxi || s0.streamTick != 0 || s0.airborne != 0 ||
        gf_onItsOwnRoll(aircraft))
        return;
    const double restNm = gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(s0));
    if (restNm * kMetersPerNm <= kJoinLeastM) return;
    PosSample there = s0;
    there.stationary = 0;
    there.groundSpeedKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    there.dueTick = gsl::narrow<std::int32_t>(
        now() + std::max(gf_roundTicks(restNm * kTicksPerHour / there.groundSpeedKt), kMinSampleTicks));
    for (std::size_t k = 1; k < queue.size(); ++k) {
        const std::int32_t after = k == 1 ? there.dueTick : queue[k - 1].dueTick;
        queue[k].dueTick = std::max<std::int32_t>(queue[k].dueTick, after + 1);
    }
    queue.insert(queue.begin() + 1, there);
    gf_clearCurve(aircraft.curve);
    aircraft.targetBearing = gf_bearingRad(gf_acPoint(aircraft), gf_samplePoint(there));
}

// Whether the sample ends the aircraft's own way onto the axis where it
// waits by a stand (see lf_waitOnAStandsAxis).
bool lf_endsItsWayOntoTheAxis(const LiveAc& aircraft, const PosSample& sample) {
    return aircraft.axisWait && gf_samePosition(sample.lat, sample.lon, aircraft.axisWait->lat, aircraft.axisWait->lon);
}

// Moving samples close beside or behind the nose, as near as the feed's
// reports wander (a stale speed field on reports scattering about where the
// aircraft comes to rest): the aircraft would creep round a circle to each.
// It passes them; the last one it stands at, where it is. (Pushed tail
// first, its way lies behind it: the samples beside or ahead of its tail are.
// A helicopter lifts off to a sample in the air, wherever it lies.)
void lf_passCloseBehind(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    const double facing = aircraft.reversing != 0 ? aircraft.heading + kPi : aircraft.heading;
    const bool helicopter = aircraft.sizeCategory == SizeCategory::Rotorcraft;
    while (queue.size() >= 2 && queue[1].stationary == 0 && !(helicopter && queue[1].airborne != 0) &&
           !lf_endsItsWayOntoTheAxis(aircraft, queue[1])) {
        const GeoPoint next = gf_samplePoint(queue[1]);
        const double offNose = std::fabs(gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), next) - facing));
        if (gf_distanceNm(gf_acPoint(aircraft), next) > kStandingNoiseNm || offNose < kCreepRoundOffRad) return;
        if (queue.size() >= 3) {
            queue.erase(queue.begin() + 1);
            continue;
        }
        queue[1].lat = aircraft.lat;
        queue[1].lon = aircraft.lon;
        queue[1].groundSpeedKt = 0.0;
        queue[1].stationary = 1;
        return;
    }
}

// Past the turn-in point of its way onto the stand, the aircraft bends in
// along the stand's axis from where it is, rather than driving straight at
// the stand and coming round on it.
void lf_bendOntoStand(LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    const bool parking = aircraft.phase == AcPhase::parking;
    if (!parking && !aircraft.axisWait) return;
    const GeoPoint end = parking ? GeoPoint{aircraft.standLat, aircraft.standLon}
                                 : GeoPoint{aircraft.axisWait->lat, aircraft.axisWait->lon};
    if (queue[1].stationary != 0 || gf_hasCurve(aircraft.curve) || !gf_samePosition(queue[1].lat, queue[1].lon, end.lat, end.lon))
        return;
    lf_curveOntoStand(aircraft, end, parking ? aircraft.standHeading : aircraft.axisWait->heading);
    if (gf_hasCurve(aircraft.curve)) aircraft.turningToBearing = 0;
}

// Where the stream's positions show it at rest: its newest reports on the
// ground, over this long (s) or longer, all lie within the feed's noise of
// the newest (their mean); none while they go on. A feed's speed fields go
// stale as a stream comes to rest and read its last pace for seconds on end.
constexpr double kRestShownOverS = 6.0;
constexpr double kRestNoiseM = 8.0;
std::optional<GeoPoint> lf_restShownByPositions(const LiveAc& aircraft) {
    const PosSample* newest = nullptr;
    double lat = 0.0, lonOff = 0.0, n = 0.0;
    for (std::size_t k = 0; const PosSample* report = gf_heardReport(aircraft, k); ++k) {
        if (report->streamTick == 0 || report->airborne != 0) continue;
        if (newest == nullptr) newest = report;
        if (gf_distanceNm(gf_samplePoint(*report), gf_samplePoint(*newest)) * kMetersPerNm > kRestNoiseM)
            return std::nullopt;
        lat += report->lat;
        lonOff += gf_lonDifference(newest->lon, report->lon);
        n += 1.0;
        if (static_cast<double>(static_cast<std::int64_t>(newest->streamTick) - report->streamTick) / 100.0 >=
            kRestShownOverS)
            return GeoPoint{lat / n, newest->lon + lonOff / n};
    }
    return std::nullopt;
}

// Where the stream comes to rest, as far as it is heard, half a minute
// ahead of the aircraft: the newest report queued where it stands (at one
// before it), else (an arrival's) where its positions show it at rest, else
// the newest heard, still at the gate or refused as a repeat, or queued,
// whose speed field shows no motion; none while it goes on.
std::optional<GeoPoint> lf_whereTheStreamRests(const LiveAc& aircraft, bool byPositions) {
    const PosSample& last = aircraft.samples.back();
    if (last.stationary != 0) return gf_samplePoint(last);
    if (byPositions)
        if (const std::optional<GeoPoint> rests = lf_restShownByPositions(aircraft)) return rests;
    const PosSample* heard = gf_lastHeardReport(aircraft);
    if (heard != nullptr && heard->streamTick >= last.streamTick && heard->airborne == 0 && heard->streamTick != 0)
        return heard->groundSpeedKt < kStandingShownKt ? std::optional<GeoPoint>(gf_samplePoint(*heard)) : std::nullopt;
    if (last.streamTick != 0 && last.airborne == 0 && lf_reportedKt(aircraft, last) < kStandingShownKt)
        return gf_samplePoint(last);
    return std::nullopt;
}

// Whether the point lies within `offRad` of where the nose points.
bool lf_ahead(const LiveAc& aircraft, const GeoPoint& point, double offRad) {
    return std::fabs(gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), point) - aircraft.heading)) <= offRad;
}

// The newest stream tick heard: of the reports queued or still at the gate.
std::int32_t lf_newestHeardTick(const LiveAc& aircraft) {
    std::int32_t newest = 0;
    for (const PosSample& sample : aircraft.samples) newest = std::max(newest, sample.streamTick);
    if (const PosSample* heard = gf_lastHeardReport(aircraft)) newest = std::max(newest, heard->streamTick);
    return newest;
}

// Heard at rest after a silence of the feed that its way there, at the
// pace it had before, takes much less of: it stood there this long at least
// (ticks) before its first report there (heard at `heardTick`) said so; 0
// when nothing shows it.
struct StoodUnheard {
    std::int64_t ticks = 0;
    std::int32_t heardTick = 0;
};
StoodUnheard lf_stoodBeforeHeard(const LiveAc& aircraft, const GeoPoint& rests) {
    const PosSample* there = nullptr;
    for (std::size_t k = 0; const PosSample* report = gf_heardReport(aircraft, k); ++k) {
        if (report->streamTick == 0 || report->airborne != 0) return {};
        const double offM = gf_distanceNm(gf_samplePoint(*report), rests) * kMetersPerNm;
        if (offM <= kRestNoiseM) {
            there = report;
            continue;
        }
        if (there == nullptr) return {};
        // (Its field at a crawl or 0 there, held there, say, the stream drove on all the same: at taxi speed.)
        const double fieldKt = lf_reportedKt(aircraft, *report);
        const double kt = fieldKt >= kCreepKt ? fieldKt : gf_taxiCeilingKt(aircraft.sizeCategory);
        if (!(kt > 0.0)) return {};
        const double wayTicks = offM / kMetersPerNm * kTicksPerHour / kt;
        return {std::max<std::int64_t>(
                    static_cast<std::int64_t>(there->streamTick) - report->streamTick - std::llround(wayTicks), 0),
                there->streamTick};
    }
    return {};
}

// Whether the aircraft, driving straight on to where its stream rests,
// gets there only after its stream's first report there, which came after
// a silence its stream stood through: it comes onto the stand while its
// stream stands.
bool lf_comesInWhileItStands(const LiveAc& aircraft, const GeoPoint& rests) {
    if (!lf_ahead(aircraft, rests, kStraightToTheRestRad)) return false;
    const StoodUnheard stood = lf_stoodBeforeHeard(aircraft, rests);
    if (stood.ticks < kStoodUnheardTicks) return false;
    const double wayTicks = gf_distanceNm(gf_acPoint(aircraft), rests) * kTicksPerHour /
                            std::max(gf_ownGroundSpeedKt(aircraft), kCreepKt);
    return static_cast<double>(now()) + wayTicks >= static_cast<double>(stood.heardTick);
}

// A leg that comes within turn-in reach of where the stream rests, from
// farther off, ends where it comes kLookAgainNm near, a sample of the
// aircraft's own on the way (its due tick the leg's share): an arrival looks for a stand
// there again on its way, rather than once it has driven up beside it.
void lf_lookAgainWithinReach(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue.size() < 2 || !lf_arriving(aircraft) || aircraft.refillState >= 1 || !gf_parkFileLoaded()) return;
    const PosSample& s1 = queue[1];
    if (gf_hasCurve(aircraft.curve) || s1.stationary != 0) return;
    const std::optional<GeoPoint> found = lf_whereTheStreamRests(aircraft, true);
    if (!found || gf_distanceNm(gf_acPoint(aircraft), *found) <= kTurnInNm) return;
    // (No stand there to look for: it drives on as it goes.)
    const auto& findStand = g_engineServices.findStandNear;
    if (!findStand || findStand(*found, aircraft, kParkWideSearchNm, true) == nullptr) return;
    const GeoPoint rests = *found;
    const double perLat = kMetresPerDegreeLat, perLon = gf_metresPerDegreeLon(aircraft.lat);
    const double bn = (s1.lat - aircraft.lat) * perLat, be = gf_lonDifference(aircraft.lon, s1.lon) * perLon;
    const double rn = (rests.lat - aircraft.lat) * perLat, re = gf_lonDifference(aircraft.lon, rests.lon) * perLon;
    const double legM = std::hypot(bn, be), reachM = kLookAgainNm * kMetersPerNm;
    const double ticks = static_cast<double>(static_cast<std::int64_t>(s1.dueTick) - now());
    if (legM < kScatterReachNm * kMetersPerNm || ticks <= 2.0 * kMinSampleTicks) return;
    // Where along the leg (a share of it) it first comes that near.
    const double along = (bn * rn + be * re) / (legM * legM);
    const double disc = along * along - ((rn * rn + re * re) - reachM * reachM) / (legM * legM);
    if (disc < 0.0) return;
    const double share = along - std::sqrt(disc);
    if (share <= 0.0 || share >= 1.0 || share * ticks < kMinSampleTicks || (1.0 - share) * ticks < kMinSampleTicks)
        return;
    PosSample there = s1;
    there.lat = aircraft.lat + bn * share / perLat;
    there.lon = aircraft.lon + be * share / perLon;
    there.stationary = 0;
    there.streamTick = 0;
    there.silenceS = 0.0F;
    there.dueTick = gsl::narrow<std::int32_t>(now() + std::llround(share * ticks));
    queue.insert(queue.begin() + 1, there);
}

// Whether the aircraft is where its stream rests, as near as the stream's reports wander there.
bool lf_nearTheRest(const LiveAc& aircraft, const GeoPoint& rests) {
    return gf_distanceNm(gf_acPoint(aircraft), rests) * kMetersPerNm <= kRestNoiseM;
}

// Closer to the stand than this, a towed aircraft's way in off its stream's
// line would bend its nose round sharply on the stand's doorstep: it
// follows its stream there, and parks as a departure does.
constexpr double kTowedBendsInFromM = 15.0;
bool lf_nearTheStand(const LiveAc& aircraft, const Stand& stand) {
    return gf_distanceNm(gf_acPoint(aircraft), GeoPoint{stand.latitude, stand.longitude}) * kMetersPerNm <
           kTowedBendsInFromM;
}

// Where a departure's stream comes to rest on a free stand, its positions
// at rest there (as near as the feed's grid puts them), not the one it
// left, ahead of the aircraft on its way there, still some way off the
// stand: towed there, it comes onto the stand as its stream comes in, as
// an arrival does, rather than stopping beside it and swinging its nose
// round onto it a minute later. None elsewhere, nor once it waits on the
// stand's axis (it parks straight in from there) or stands where its
// stream does.
std::optional<GeoPoint> lf_towedOntoAStand(const LiveAc& aircraft) {
    if (aircraft.axisWait && lf_nearTheRest(aircraft, GeoPoint{aircraft.axisWait->lat, aircraft.axisWait->lon}))
        return std::nullopt;
    const std::optional<GeoPoint> rests = lf_restShownByPositions(aircraft);
    const auto& findStand = g_engineServices.findStandNear;
    if (!rests || !findStand || lf_nearTheRest(aircraft, *rests) || !lf_ahead(aircraft, *rests, kWaitAheadRad))
        return std::nullopt;
    const Stand* found = findStand(*rests, aircraft, kParkNarrowSearchNm, false);
    if (found == nullptr || lf_nearTheStand(aircraft, *found)) return std::nullopt;
    const GeoPoint left{aircraft.decidedLeave.lat, aircraft.decidedLeave.lon};
    if (gf_distanceNm(left, GeoPoint{found->latitude, found->longitude}) <= kParkWideSearchNm) return std::nullopt;
    return rests;
}

// An arrival whose stream comes to rest ahead of it looks for a stand there,
// as widely as its stream may come to rest beside one, once it is near
// enough to turn in: it drives onto the stand as its stream arrives, bending
// in onto the stand's axis on the way, rather than stopping beside the stand
// and then turning about onto it; a departure that stops on its way out
// waits, on the stand's axis level with its stream when it stops beside a
// free stand ahead (towed there, say), so that it parks straight in should
// its stream stay quiet there;
// any aircraft whose stream has been quiet a minute beside a stand has
// parked there (towed there, say, its transponder off).
void lf_lookForStand(LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (queue.front().stationary == 0) aircraft.stoodFromTick = 0;
    else if (aircraft.stoodFromTick == 0) aircraft.stoodFromTick = std::max(now(), 1);
    if (!gf_parkFileLoaded()) return;
    const AcPhase before = aircraft.prevPhase;
    const bool departure = aircraft.towed == 0 && (before == AcPhase::parked || before == AcPhase::pushing_back ||
                                                   before == AcPhase::pushed_back);
    // (However long its stream's reports still come, standing.)
    const bool stoodLong = aircraft.stoodFromTick != 0 && queue.back().stationary != 0 &&
                           static_cast<std::int64_t>(now()) - aircraft.stoodFromTick >= kQuietBesideAStandTicks;
    if (aircraft.refillState < 1) {
        if (queue.size() < 2) return;
        const std::optional<GeoPoint> towedTo = departure ? lf_towedOntoAStand(aircraft) : std::nullopt;
        const std::optional<GeoPoint> rests =
            towedTo ? towedTo : lf_whereTheStreamRests(aircraft, !departure && aircraft.towed == 0);
        if (!rests) aircraft.axisWait.reset();
        if (!rests || gf_distanceNm(gf_acPoint(aircraft), *rests) > kTurnInNm) return;
        if (departure && !towedTo && stoodLong && !aircraft.axisWait) {
            try2Park(aircraft, true, rests, lf_newestHeardTick(aircraft) + kOnStandAfterQuietTicks);
        } else if (!departure || towedTo) {
            // (Making up the way to its stream standing there, it comes in as a standing aircraft moves.)
            const bool stoodThere = stoodLong || lf_comesInWhileItStands(aircraft, *rests);
            try2Park(aircraft, !towedTo, rests,
                     stoodThere ? lf_newestHeardTick(aircraft) + kOnStandAfterQuietTicks : 0);
        } else if (!aircraft.axisWait && lf_ahead(aircraft, *rests, kWaitAheadRad)) {
            lf_waitOnAStandsAxis(aircraft, *rests, lf_newestHeardTick(aircraft));
        }
        return;
    }
    if (queue.back().stationary == 0) return;
    const bool quietLong = stoodLong || (aircraft.holding != 0 && static_cast<std::int64_t>(now()) -
                                                                      aircraft.holdStartTick >= kQuietBesideAStandTicks);
    if (departure && !quietLong) return;
    try2Park(aircraft, aircraft.wantsStand != 0 || quietLong, std::nullopt,
             quietLong ? lf_newestHeardTick(aircraft) + kOnStandAfterQuietTicks : 0);
}

double normalised(double angle) { return gf_normaliseRad(angle); }
void lf_goOnAlongItsWay(LiveAc& aircraft);
}  // namespace

void nextPosGround(LiveAc& aircraft) {
    if (aircraft.samples.size() < 2) return;
    switch (aircraft.phase) {
        case AcPhase::pushing_back:
            lf_pushBackStep(aircraft);
            break;
        case AcPhase::parked:
            aircraft.maxDelay = aircraft.takeOffSeen != 0 ? 5000 : 3000;
            aircraft.maxAdvance = 3000;
            if (aircraft.leavingStand != 0 && !lf_callOffLeaveHeardBack(aircraft)) lf_leaveParked(aircraft);
            break;
        default:
            if (aircraft.phase == AcPhase::taxi) lf_passCloseBehind(aircraft);
            if (aircraft.phase == AcPhase::taxi) lf_joinTheRollsLine(aircraft);
            lf_keepToTheRollsLine(aircraft);
            lf_finishTheLineUp(aircraft);
            if (aircraft.samples.size() < 2 || lf_waitToLeave(aircraft) || lf_finishTheWay(aircraft)) break;
            lf_goOnAlongItsWay(aircraft);
            lf_taxiTurn(aircraft);
            lf_bendOntoStand(aircraft);
            if (aircraft.phase == AcPhase::taxi) lf_catchUpOverThePause(aircraft);
            if (aircraft.phase == AcPhase::taxi) lf_lookForStand(aircraft);
            break;
    }
    if (aircraft.samples.size() >= 2) lf_scheduleNextSample(aircraft);
    // (Once the leg's pace is set: the sample on the way shares it.)
    lf_lookAgainWithinReach(aircraft);
}

void lf_scheduleNextSample(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue.size() < 2) return;
    const PosSample& s0 = queue[0];
    const PosSample& s1 = queue[1];
    aircraft.turnsAtTaxi = 0;
    if (s1.stationary != 0) {
        aircraft.legPaceKt = 0.0;
        const std::int64_t gap = std::max<std::int64_t>(static_cast<std::int64_t>(s1.dueTick) - s0.dueTick, 25);
        std::int64_t ticks = std::max<std::int64_t>(static_cast<std::int64_t>(s0.dueTick) - now() + gap, 25);
        // On its stand an aircraft stops once its nose is round onto the
        // stand's heading, at the category's rate (at its creep's, parking
        // from where its stream stood quiet).
        if (aircraft.phase == AcPhase::parking) {
            aircraft.turnRate = aircraft.turnRateBase;
            aircraft.targetBearing = aircraft.standHeading;
        }
        // Come onto the stand short of the end of its way (late for it), a
        // creep brings its nose round the rest by the time it had.
        if (aircraft.phase == AcPhase::parking && aircraft.quietTurnRate > 0.0)
            aircraft.quietTurnRate =
                std::max(aircraft.quietTurnRate,
                         std::fabs(gf_normaliseRad(aircraft.standHeading - aircraft.heading)) /
                             static_cast<double>(std::max(aircraft.quietByTick - now(), kLeastRoundTicks)));
        const double parkingRate = aircraft.quietTurnRate > 0.0 ? aircraft.quietTurnRate : aircraft.turnRateBase;
        if (aircraft.phase == AcPhase::parking && parkingRate > 0.0) {
            const std::int32_t roundTicks =
                gf_roundTicks(std::fabs(gf_normaliseRad(aircraft.standHeading - aircraft.heading)) / parkingRate);
            ticks = std::max<std::int64_t>(ticks, roundTicks);
            // (However late that makes the stop.)
            aircraft.maxDelay = std::max(aircraft.maxDelay, roundTicks);
        }
        lf_setNextDue(aircraft, gsl::narrow<std::int32_t>(ticks));
        return;
    }
    aircraft.turnRate = aircraft.turnRateBase;
    const double d = distanceNm(s0, s1);
    // On the ground the aircraft keeps to the delayed stream: it reaches s1
    // at s1's due tick. At the speeds the samples report it would run ahead
    // after a pause in the reports or with a stale speed, and lag behind a
    // hold's 0 kt.
    const std::int32_t n = gf_ticksTo(s1.dueTick, now());
    const bool curve = gf_hasCurve(aircraft.curve);
    const double turnDeg = curve                              ? aircraft.curve.angleDeg
                           : aircraft.turningToBearing != 0 ? aircraft.turnToBearingDeg
                                                            : 0.0;
    // The way onto a stand is timed for the nose to come round at the
    // category's rate (see drive2Stand).
    if ((curve || aircraft.turningToBearing != 0) && aircraft.phase != AcPhase::parking) {
        const std::int32_t k = turnTicks(turnDeg, aircraft.turnRate);
        if (turnDeg > 0.0 && d > 0.0) {
            // r: the time there is for the turn against the time the turn rate needs.
            const double r = static_cast<double>(n) / std::max(k, 1);
            if (turnDeg <= 45.0) {
                if (r >= 1.2) {
                    const double m = std::min(r * 10.0 / turnDeg, r * kThirtyMetresNm / d);
                    if (m > 0.0) aircraft.turnRate *= 1.0 / m;
                } else if (r > 0.0) {
                    aircraft.turnRate *= 1.0 / r;
                }
            } else {
                aircraft.turnRate *= std::min(r, std::min(turnDeg, 90.0) / 30.0);
                if (turnDeg >= 90.0) {
                    aircraft.maxAdvance = std::max(aircraft.maxAdvance, 2000);
                    aircraft.maxDelay = std::max(aircraft.maxDelay, 2000);
                }
            }
        }
    }
    lf_setNextDue(aircraft, n);
    // However late the aircraft is (a pause in the reports, a hold), it never
    // dashes: s1 is due no sooner than the ceiling's pace gets it there. The
    // stream's speed is the one it shows here and on to s2: a stream that
    // speeds up (a take-off run) has the aircraft faster at s1 than at s0.
    // A leg that makes up a pause of the feed has its speed from the pause
    // alone (see gf_streamSpeedKt), and keeps it while the aircraft catches up.
    aircraft.makingUpAPause = gf_bridgesAPause(aircraft, s0, s1) ? 1 : 0;
    double streamKt = gf_streamSpeedKt(aircraft, s0, s1);
    if (aircraft.makingUpAPause == 0) {
        streamKt = std::max(streamKt, gf_streamSpeedOnKt(aircraft, 0));
        if (queue.size() >= 3 && queue[2].stationary == 0)
            streamKt = std::max(streamKt, gf_streamSpeedKt(aircraft, s1, queue[2]));
    }
    // Behind the delayed stream (it waited out a pause of the feed, or held
    // where its push ended), it goes at least twice the pace the stream has
    // shown since s1, at taxi speed at most: a stream that stood through
    // most of a pause shows little speed over it, and one taxiing on since
    // would leave the aircraft behind for good.
    double ceilingKt = std::max(gf_groundCeilingKt(aircraft, streamKt), lf_behindKt(aircraft, 1));
    // Late for a stream that stands, it drives there as a taxi: the stream
    // stood there for some unknown while (a roll-out that came to rest early
    // in a pause of the feed, a taxi that ended while the aircraft was still
    // pushed back), and its pace since says nothing of the way there.
    // (Stands: its field and, out of a pause, its last reports' positions.)
    // So does one making up a pause of the feed towards a stream that goes
    // on: the stream's pace over the pause (it stood at a hold for much of
    // it, say) says nothing of how far behind the aircraft now is. Nor does
    // its pace before a stretch of reports as long that were all dropped
    // (jumps): the stream went on unheard meanwhile as in a pause.
    const bool unheardBefore = s0.streamTick != 0 && s1.streamTick - s0.streamTick >= kPauseTicks;
    if (s1.streamTick != 0 &&
        (aircraft.makingUpAPause != 0 || unheardBefore ||
         (s1.groundSpeedKt < kCreepKt && distanceNm(s0, s1) > kScatterReachNm &&
          gf_shownUpToKt(aircraft, s1) < kCreepKt)))
        ceilingKt = std::max(ceilingKt, gf_taxiCeilingKt(aircraft.sizeCategory));
    // An aircraft on no roll of its own turns (onto the runway, say) at taxi
    // speed at most: a stream already rolling there is joined once the
    // aircraft lines up. One as fast as a take-off is its roll, seen or not,
    // unless the aircraft already rolls faster than a taxi and the report
    // lies off the runway's width beside its line: a jump is not followed
    // across the grass at the roll's pace.
    const bool offTheRoll = aircraft.legPaceKt > gf_taxiCeilingKt(aircraft.sizeCategory) &&
                            d * kMetersPerNm * std::sin(std::min(turnDeg, 90.0) * kDegToRad) > kOffTheRollM;
    aircraft.turnsAtTaxi = aircraft.landed == 0 && aircraft.takeOffSeen == 0 && turnDeg > kRollAheadDeg &&
                                   (streamKt < kMidSampleMostKt || offTheRoll)
                               ? 1
                               : 0;
    if (aircraft.turnsAtTaxi != 0) ceilingKt = std::min(ceilingKt, gf_taxiCeilingKt(aircraft.sizeCategory));
    // A sample of its own at taxi speed (its join onto a run's line, say) is
    // taxied to, however fast the run it leads to, late or not.
    if (s1.streamTick == 0 && s1.airborne == 0 && s1.groundSpeedKt <= gf_taxiCeilingKt(aircraft.sizeCategory))
        ceilingKt = std::min(ceilingKt, gf_taxiCeilingKt(aircraft.sizeCategory));
    // Come to rest where its samples ran out (a roll-out that ended in a
    // pause of the feed), it goes on as a taxi to a report that shows one,
    // however fast the stream went over the pause: only a run it is lined up
    // for is rolled.
    // (The report's field as heard: a run's sample may read 0 for its motion.)
    if (s0.stationary != 0 && aircraft.takeOffSeen == 0 &&
        lf_reportedKt(aircraft, s1) <= gf_taxiCeilingKt(aircraft.sizeCategory) &&
        gf_ownGroundSpeedKt(aircraft) < kCreepKt && !lf_linedUpFor(aircraft, s1))
        ceilingKt = std::min(ceilingKt, gf_taxiCeilingKt(aircraft.sizeCategory));
    // A taxiing aircraft late by a pause's length does not speed up to
    // follow a roll that slows (a take-off given up while the feed was
    // quiet): a roll it is not on, long gone.
    // (One that stands, just created on a roll-out say, goes at the roll's
    // pace; one rolling out of its own catches its stream up along the
    // runway; one just behind its stream is on the run, its fields stale.)
    const double lastKt = std::max(aircraft.legPaceKt, gf_ownGroundSpeedKt(aircraft));
    const bool lateForS0 = s0.streamTick != 0 && static_cast<std::int64_t>(now()) - s0.streamTick >= kPauseTicks;
    if (aircraft.takeOffSeen == 0 && aircraft.landed == 0 && lateForS0 && lf_slowsFrom(aircraft, s0) && lastKt > 0.0 &&
        lastKt <= gf_taxiCeilingKt(aircraft.sizeCategory) + kPaceRoundingKt)
        ceilingKt = std::min(ceilingKt, gf_taxiCeilingKt(aircraft.sizeCategory));
    const double wayNm = wayToNextNm(aircraft);
    const std::int64_t slowest =
        static_cast<std::int64_t>(now()) + gf_roundTicks(std::ceil(wayNm * kTicksPerHour / ceilingKt));
    if (queue[1].dueTick < slowest) queue[1].dueTick = gsl::narrow<std::int32_t>(slowest);
    const std::int64_t legTicks = std::max<std::int64_t>(queue[1].dueTick - static_cast<std::int64_t>(now()), 1);
    aircraft.legPaceKt = wayNm * kTicksPerHour / static_cast<double>(legTicks);
}

double gf_streamSpeedKt(const LiveAc& aircraft, const PosSample& from, const PosSample& to) {
    const double fieldsKt = std::max(from.groundSpeedKt, to.groundSpeedKt);
    // From a sample of the aircraft's own (where it held after its push, say)
    // the stream's reports up to `to` show how fast it goes on: a speed field
    // may read 0 while the stream moves.
    // (Faster than a taxi only for an aircraft on a roll of its own, or
    // lined up for the stream's: one making its way to the runway across
    // the field, say behind a stream rolling there, taxies.)
    if (from.streamTick == 0 && to.streamTick != 0) {
        const double kt = std::max(fieldsKt, gf_positionsSpeedKt(aircraft, fieldsKt, gf_shownUpToKt(aircraft, to)));
        return gf_onItsOwnRoll(aircraft) || lf_linedUpFor(aircraft, to)
                   ? kt
                   : std::min(kt, gf_taxiCeilingKt(aircraft.sizeCategory));
    }
    if (from.streamTick == 0) return fieldsKt;
    // (Two samples as late in the stream, one of the aircraft's own put by a
    // report: the fields alone tell, over a taxi's speed only where they are
    // borne out. A stale field of the roll it was first heard on, say.)
    if (to.streamTick <= from.streamTick) return gf_fieldsBorneOutKt(aircraft, from, to, fieldsKt, 0.0);
    const std::int64_t ticks = static_cast<std::int64_t>(to.streamTick) - from.streamTick;
    const double shownKt = distanceNm(from, to) * kTicksPerHour / static_cast<double>(ticks);
    // From where the aircraft waited out a pause of the feed to where the
    // stream resumed, the stream went as fast as its positions show over the
    // pause: the fields of the resumed stream (a roll it was on) are not the
    // leg's, and an aircraft on no roll of its own makes the way up at taxi
    // speed at most.
    if (gf_bridgesAPause(aircraft, from, to)) return std::min(shownKt, gf_taxiCeilingKt(aircraft.sizeCategory));
    return gf_fieldsBorneOutKt(aircraft, from, to, std::max(fieldsKt, gf_positionsSpeedKt(aircraft, fieldsKt, shownKt)),
                               shownKt);
}

namespace {
// Whether the way from one sample to the next keeps to the track fields of
// both (where sent): a stream rolling faster than a taxi goes the way it
// tracks. Across them (from a stray taken amid jumps back to the stream, say)
// its positions show no roll.
bool lf_alongTheirTracks(const PosSample& from, const PosSample& to) {
    if (from.trackDeg == 0.0 || to.trackDeg == 0.0 || distanceNm(from, to) * kMetersPerNm <= kJoinLeastM) return true;
    const double way = gf_bearingRad(gf_samplePoint(from), gf_samplePoint(to));
    return gf_headingDifferenceDeg(way, from.trackDeg * kDegToRad) <= kAlongTracksDeg ||
           gf_headingDifferenceDeg(way, to.trackDeg * kDegToRad) <= kAlongTracksDeg;
}

// Whether a landed aircraft rolls on along the line its stream rolls at its
// sample: the line through the sample along its track field (where sent),
// which a roll goes along (a runway's). An aircraft well beside that line
// must go across the field to the sample (a jump of the feed taken beside
// the runway, a roll given up before the aircraft lined up): no roll goes
// there. Nor does one to a report well beside the line the roll came along
// to it (it turned off the runway unheard, its fields stale from the roll),
// however near that report's own line the aircraft has come on its way.
bool lf_rollsOnAlongItsStream(const LiveAc& aircraft) {
    if (aircraft.samples.empty()) return true;
    const PosSample& to = aircraft.samples.front();
    if (to.trackDeg == 0.0) return true;
    if (to.streamTick != 0 && lf_besideTheRollBefore(aircraft, to)) return false;
    const double metres = gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(to)) * kMetersPerNm;
    const double off = gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), gf_samplePoint(to)) - to.trackDeg * kDegToRad);
    return metres * std::fabs(std::sin(off)) <= std::max(kJoinLeastM, kLinedUpAsideShare * metres);
}
}  // namespace

double gf_fieldsBorneOutKt(const LiveAc& aircraft, const PosSample& from, const PosSample& to, double kt,
                           double shownKt) {
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    if (gf_onItsOwnRoll(aircraft) || (shownKt > taxiKt && lf_alongTheirTracks(from, to))) return kt;
    // Fields that rise are a take-off run speeding up, but not across a
    // pause of the feed to a report the aircraft is not lined up for: the
    // run went on unheard along a runway it still has to taxi to.
    // (The fields as heard: a sample the aircraft stopped on reads 0 for
    // its motion, and a stale field after it is no run speeding up.)
    const bool speedsUp = lf_reportedKt(aircraft, to) > lf_reportedKt(aircraft, from) + kPaceRoundingKt &&
                          (to.silenceS * 100.0 < kPauseTicks || lf_linedUpFor(aircraft, to));
    if (speedsUp) return kt;
    return std::min(kt, taxiKt);
}

bool gf_onItsOwnRoll(const LiveAc& aircraft) {
    if (aircraft.phase == AcPhase::take_off) return true;
    if (aircraft.landed != 0) return lf_rollsOnAlongItsStream(aircraft);
    if (aircraft.takeOffSeen == 0) return false;
    return gf_linedUpForTheRun(aircraft);
}

bool gf_linedUpForTheRun(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (queue.empty()) return true;
    // (The run's first sample: a report of the taxi to the runway before
    // it, a jump's across the field say, shows no line to line up on.)
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    const auto run = std::find_if(queue.begin(), queue.end(), [&](const PosSample& s) {
        return s.airborne != 0 || s.groundSpeedKt > taxiKt;
    });
    return lf_linedUpFor(aircraft, run == queue.end() ? queue.front() : *run);
}

namespace {
// Samples after the front one due later than the stream said (they came
// while the aircraft was timed later): each falls due as the stream said,
// after the one before.
void lf_dueAsTheStreamSaid(std::deque<PosSample>& queue) {
    // (A sample of the aircraft's own among them, a join onto a run's line
    // say, keeps its time.)
    for (std::size_t k = 1; k < queue.size(); ++k) {
        const std::int64_t own =
            std::max<std::int64_t>(queue[k].streamTick, static_cast<std::int64_t>(queue[k - 1].dueTick) + 1);
        if (queue[k].streamTick == 0 && queue[k].dueTick > queue[k - 1].dueTick) continue;
        if (own >= queue[k].dueTick) break;
        queue[k].dueTick = gsl::narrow<std::int32_t>(own);
    }
}

// The line a take-off run's reports lie along, fitted through all of them
// from `first` on (the feed's grid and noise put each a few metres aside,
// which tilts a line through two of them; drawn far back, as to where an
// aircraft beside the runway joins it, that is the runway's width). Its
// point nearest the first, its way (radians, on from the first) and how far
// the reports spread along it; none while fewer than two lie a run's line
// apart. (A report well off the way the others go, a climb-out turning
// away, ends the run.)
struct RunsLine {
    GeoPoint at;
    double wayRad;
    double spreadM;
};
std::optional<RunsLine> lf_runsLine(std::deque<PosSample>::const_iterator first,
                                    std::deque<PosSample>::const_iterator end) {
    const GeoPoint origin = gf_samplePoint(*first);
    std::vector<FlatPoint> points;
    std::optional<double> way;
    for (auto it = first; it != end; ++it) {
        const FlatPoint p = gf_flatFrom(origin, gf_samplePoint(*it));
        const double metres = std::hypot(p.northM, p.eastM);
        if (metres >= kRunLineLeastM) {
            const double bearing = std::atan2(p.eastM, p.northM);
            if (way && gf_headingDifferenceDeg(*way, bearing) > kSameWayDeg) break;
            if (!way) way = bearing;
        }
        points.push_back(p);
    }
    if (!way || points.size() < 2) return std::nullopt;
    double n = 0.0, e = 0.0;
    for (const FlatPoint& p : points) n += p.northM, e += p.eastM;
    n /= static_cast<double>(points.size());
    e /= static_cast<double>(points.size());
    double nn = 0.0, ee = 0.0, ne = 0.0;
    for (const FlatPoint& p : points) {
        nn += (p.northM - n) * (p.northM - n);
        ee += (p.eastM - e) * (p.eastM - e);
        ne += (p.northM - n) * (p.eastM - e);
    }
    double wayRad = 0.5 * std::atan2(2.0 * ne, nn - ee);
    if (std::cos(wayRad - *way) < 0.0) wayRad += kPi;
    const double cosW = std::cos(wayRad), sinW = std::sin(wayRad);
    double least = 0.0, most = 0.0;
    for (const FlatPoint& p : points) {
        const double along = (p.northM - n) * cosW + (p.eastM - e) * sinW;
        least = std::min(least, along);
        most = std::max(most, along);
    }
    // The fitted line's point level with the first report.
    const double firstAlong = -n * cosW - e * sinW;
    const GeoPoint at = gf_pointFrom(origin, {n + firstAlong * cosW, e + firstAlong * sinW});
    if (wayRad < 0.0) wayRad += 2.0 * kPi;
    return RunsLine{at, wayRad, most - least};
}

// A run's pace: the fastest its queued reports show up to the first in the
// air, taxi speed at least. The report the stream resumed with may carry a
// stale field (the slow line-up's), and the one that lifts off may come
// after it. A report whose field reads slower than a taxi (the feed's 0 on
// a run at 145 kt) shows its pace by its position, a few seconds on from
// the report before it.
double lf_runsPaceKt(const LiveAc& aircraft) {
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    double kt = taxiKt;
    const std::deque<PosSample>& queue = aircraft.samples;
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const PosSample& s = queue[k];
        kt = std::max(kt, s.groundSpeedKt);
        if (k > 0 && queue[k - 1].streamTick != 0 && s.streamTick != 0 && s.groundSpeedKt < taxiKt) {
            const double ticks = static_cast<double>(static_cast<std::int64_t>(s.streamTick) - queue[k - 1].streamTick);
            if (ticks >= kRunShownOverTicks) kt = std::max(kt, distanceNm(queue[k - 1], s) * kTicksPerHour / ticks);
        }
        if (s.airborne != 0) break;
    }
    return std::min(kt, kFastestRunKt);
}

// Off its curve or turn, the aircraft heads straight for `target` (the new
// front sample), there by its due tick.
void lf_straightAt(LiveAc& aircraft, const PosSample& target) {
    gf_clearCurve(aircraft.curve);
    aircraft.turningToBearing = 0;
    const double ticks = static_cast<double>(target.dueTick) - now();
    aircraft.latStep = (target.lat - aircraft.lat) / ticks;
    aircraft.lonStep = gf_lonDifference(aircraft.lon, target.lon) / ticks;
}

// The straight leg under way to the front sample, timed anew at `kt` when
// that brings the aircraft there sooner.
void lf_hurryTheLeg(LiveAc& aircraft, double kt) {
    if (aircraft.samples.empty() || aircraft.groundMode == 0 || !(kt > 0.0)) return;
    PosSample& target = aircraft.samples.front();
    GroundCurve& curve = aircraft.curve;
    const bool onCurve = gf_hasCurve(curve);
    const double wholeM = onCurve ? gf_curveLengthM(curve, 0.0, 1.0) : 0.0;
    const double nm = onCurve ? gf_curveLengthM(curve, curve.t, 1.0) / kMetersPerNm
                              : gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(target));
    const std::int64_t due = static_cast<std::int64_t>(now()) + std::max(gf_roundTicks(nm * kTicksPerHour / kt), 1);
    if (due >= target.dueTick) return;
    target.dueTick = gsl::narrow<std::int32_t>(due);
    const double ticks = static_cast<double>(due - now());
    if (onCurve) {
        // The step is a share of the curve's whole length.
        if (wholeM > 0.0) curve.tStep = std::max(curve.tStep, nm * kMetersPerNm / wholeM / ticks);
    } else {
        aircraft.latStep = (target.lat - aircraft.lat) / ticks;
        aircraft.lonStep = gf_lonDifference(aircraft.lon, target.lon) / ticks;
    }
    // The samples after it were due no sooner than it when they came: they
    // fall due as the stream said again, each after the one before.
    lf_dueAsTheStreamSaid(aircraft.samples);
}
}  // namespace


namespace {
// How long the stream went unheard before a report: the feed's silence, or,
// before a run's report, the stretch of reports dropped as jumps since the
// one taken before it, which tells as little of the way as a pause of the
// feed does. (Reports dropped about a standing or taxiing aircraft, a stray
// or a spot its reports dwell at, hid no move.)
double lf_unheardBeforeS(const LiveAc& aircraft, const PosSample& report) {
    const bool afterJumps = report.groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory);
    return std::max(static_cast<double>(report.silenceS),
                    afterJumps ? gf_secondsSinceTakenBefore(aircraft, report) : 0.0);
}

// The newest report on the ground the stream went to from the queued one
// at `from` (the resumed one, or where the aircraft turns in), nearer the
// aircraft and on its side of it: the stream came back its way, not on
// round a corner away from it. 0: none.
std::size_t lf_newestComingBack(const LiveAc& aircraft, std::size_t from) {
    const std::deque<PosSample>& queue = aircraft.samples;
    const GeoPoint here = gf_acPoint(aircraft);
    const GeoPoint target = gf_samplePoint(queue[from]);
    const double toTargetNm = gf_distanceNm(here, target);
    std::size_t meet = 0;
    for (std::size_t k = from + 1; k < queue.size(); ++k) {
        const PosSample& s = queue[k];
        if (s.airborne != 0 || s.streamTick == 0 || s.groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory)) break;
        const double back = std::fabs(
            gf_normaliseRad(gf_bearingRad(target, gf_samplePoint(s)) - gf_bearingRad(target, here)));
        if (gf_distanceNm(here, gf_samplePoint(s)) < toTargetNm - kScatterReachNm && back < kPi / 2.0) meet = k;
    }
    return meet;
}

// The newest report on the ground at taxi pace queued after the one at
// `from`, the way the stream went on from it as far as it is heard.
std::size_t lf_newestTaxiing(const LiveAc& aircraft, std::size_t from) {
    const std::deque<PosSample>& queue = aircraft.samples;
    std::size_t newest = from;
    for (std::size_t k = from + 1; k < queue.size(); ++k) {
        const PosSample& s = queue[k];
        if (s.airborne != 0 || s.streamTick == 0 || s.stationary != 0 ||
            s.groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory))
            break;
        newest = k;
    }
    return newest;
}

// Where the aircraft, making up a pause towards a report from which the
// stream goes on along a line (radians `way`) well off to the aircraft's
// side, turns in onto the line: a point of its own beside the line, short
// of the report, from which it comes onto the line nose first along the
// stream's way, at taxi speed. None when it lies near the line already, or
// on the way in from there. (Driving at the report straight, it would meet
// a stream coming back its way head on and turn about on the line, or
// cross the line of one going on across its way.)
std::optional<PosSample> lf_leadIn(const LiveAc& aircraft, const PosSample& to, double way) {
    // (A run the stream lines up for and rolls on is joined as a run.)
    const bool runAhead = std::any_of(aircraft.samples.begin(), aircraft.samples.end(), [&](const PosSample& s) {
        return s.airborne != 0 || s.groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory);
    });
    if (runAhead) return std::nullopt;
    const GeoPoint at = gf_samplePoint(to);
    const FlatPoint here = gf_flatFrom(at, gf_acPoint(aircraft));
    const double aside = -here.northM * std::sin(way) + here.eastM * std::cos(way);
    const double off = gf_normaliseRad(gf_bearingRad(gf_acPoint(aircraft), at) - way);
    if (std::fabs(aside) < kLeadInAsideM || std::fabs(off) <= kLeadInRad) return std::nullopt;
    const double back = kLeadInAsideM / std::tan(kLeadInRad);
    const double side = aside > 0.0 ? kLeadInAsideM : -kLeadInAsideM;
    const FlatPoint in{-back * std::cos(way) - side * std::sin(way), -back * std::sin(way) + side * std::cos(way)};
    const GeoPoint point = gf_pointFrom(at, in);
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    PosSample lead = lf_ownTaxiSample(to, point, way, taxiKt);
    const double nm = gf_distanceNm(gf_acPoint(aircraft), point);
    lead.dueTick = gsl::narrow<std::int32_t>(now() + std::max(gf_roundTicks(nm * kTicksPerHour / taxiKt), kMinSampleTicks));
    return lead;
}

// Where the aircraft, making for a report well off to its side from which
// its stream goes on along `way` away across the line its nose points along
// (off the runway it rolled out on, say), leaves that line: level with the
// report, so that it goes on along its way and turns off there onto the
// stream's way, as the stream did, rather than cutting across the field. A
// sample of its own at taxi speed; none when the report lies behind its nose
// or near its line, or the stream's way leads elsewhere.
std::optional<PosSample> lf_squareOff(const LiveAc& aircraft, const PosSample& to, double way) {
    const FlatPoint there = gf_flatFrom(gf_acPoint(aircraft), gf_samplePoint(to));
    const double along = there.northM * std::cos(aircraft.heading) + there.eastM * std::sin(aircraft.heading);
    const double aside = -there.northM * std::sin(aircraft.heading) + there.eastM * std::cos(aircraft.heading);
    if (along < kLeadInAsideM || std::fabs(aside) < kLeadInAsideM) return std::nullopt;
    const GeoPoint point =
        gf_pointFrom(gf_acPoint(aircraft), {along * std::cos(aircraft.heading), along * std::sin(aircraft.heading)});
    // (The stream's way on leads on across from the aircraft's line through
    // the point: the way off the runway, which the stream took. Crossing
    // square to a way that runs beside its own would come onto it across the
    // stream's way, wherever the stream itself came onto it.)
    if (gf_headingDifferenceDeg(way, gf_bearingRad(point, gf_samplePoint(to))) > kSquareOffRad * kRadToDeg)
        return std::nullopt;
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    PosSample off = lf_ownTaxiSample(to, point, aircraft.heading, taxiKt);
    off.dueTick = gsl::narrow<std::int32_t>(
        now() + std::max(gf_roundTicks(along / kMetersPerNm * kTicksPerHour / taxiKt), kMinSampleTicks));
    return off;
}

// The front report the aircraft makes for across a pause, the stream going
// on from it along `way`: due no sooner than the aircraft gets there at taxi
// speed, by way of where it turns in onto the stream's way when it lies well
// off it.
void lf_meetAt(LiveAc& aircraft, double way) {
    std::deque<PosSample>& queue = aircraft.samples;
    PosSample& target = queue.front();
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    const std::optional<PosSample> lead = lf_leadIn(aircraft, target, way);
    const std::int64_t leadTick = lead ? lead->dueTick : static_cast<std::int64_t>(now());
    const GeoPoint from = lead ? gf_samplePoint(*lead) : gf_acPoint(aircraft);
    const double nm = gf_distanceNm(from, gf_samplePoint(target));
    const std::int64_t slowest = leadTick + std::max(gf_roundTicks(nm * kTicksPerHour / taxiKt), kMinSampleTicks);
    target.dueTick = gsl::narrow<std::int32_t>(std::max<std::int64_t>(target.streamTick, slowest));
    lf_dueAsTheStreamSaid(queue);
    if (lead) queue.push_front(*lead);
    lf_straightAt(aircraft, queue.front());
}

// On its way to where it turns in onto the stream's way (see lf_leadIn), the
// aircraft hears the stream come on along it: it turns in short of the
// newest report instead, so as to come onto the stream's way as the stream
// gets there. True when it is on such a way.
bool lf_leadInAnew(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    const PosSample& lead = queue.front();
    if (lead.streamTick != 0 || lead.trackDeg == 0.0 || queue[1].streamTick == 0 || queue[1].airborne != 0) return false;
    double way = lead.trackDeg * kDegToRad;
    if (gf_headingDifferenceDeg(way, gf_bearingRad(gf_samplePoint(lead), gf_samplePoint(queue[1]))) >
        kLeadInRad * kRadToDeg + 1.0)
        return false;
    // (A stream going on away from the aircraft leaves it making for the
    // report it turns in to; one coming back towards it moves the turn-in
    // on with it, as far short of the newest report as of the first. So it
    // does while the aircraft is still ahead of where it turns in, however
    // far past the report it has come on its way there, as long as the
    // stream goes on along that line: it would go back against the stream's
    // way and swing round there, its nose far off the way its stream went.)
    const auto along = [&](const GeoPoint& from) {
        const FlatPoint here = gf_flatFrom(from, gf_acPoint(aircraft));
        return here.northM * std::cos(way) + here.eastM * std::sin(way);
    };
    if (along(gf_samplePoint(lead)) <= 0.0) return true;
    const std::size_t newest = lf_newestTaxiing(aircraft, 1);
    if (newest == 1) return true;
    if (along(gf_samplePoint(queue[1])) <= 0.0 &&
        gf_headingDifferenceDeg(way, gf_bearingRad(gf_samplePoint(queue[1]), gf_samplePoint(queue[newest]))) >
            kLeadInRad * kRadToDeg)
        return true;
    // The stream's way as its reports since show it, far enough apart that
    // the feed's scatter tilts it little.
    if (distanceNm(queue[1], queue[newest]) * kMetersPerNm >= kLeadInWayLeastM)
        way = gf_bearingRad(gf_samplePoint(queue[1]), gf_samplePoint(queue[newest]));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(newest));
    lf_meetAt(aircraft, way);
    return true;
}

// An arrival leaving where it waited out a pause of the feed for a report
// of its stream on the ground well off to its side, the stream going on
// from there away across the aircraft's way (up the way off the runway it
// rolled out on): it goes on along its own way as far as level with the
// report first, and turns off there onto the stream's way (see
// lf_squareOff), rather than straight across the field.
void lf_goOnAlongItsWay(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    // (An arrival making its way in: one on its way out may be late for a
    // run its stream lines up for meanwhile, and takes the shortest way.)
    if (aircraft.phase != AcPhase::taxi || aircraft.wantsStand == 0 || aircraft.takeOffSeen != 0 ||
        aircraft.groundMode == 0 || aircraft.sizeCategory == SizeCategory::Rotorcraft || queue.size() < 2)
        return;
    const PosSample& s1 = queue[1];
    if (s1.streamTick == 0 || s1.airborne != 0 || s1.stationary != 0 ||
        s1.groundSpeedKt > gf_taxiCeilingKt(aircraft.sizeCategory) || !gf_bridgesAPause(aircraft, queue[0], s1))
        return;
    const std::optional<double> way = lf_resumedWayRad(aircraft, s1);
    if (!way) return;
    const std::optional<PosSample> squareOff = lf_squareOff(aircraft, s1, *way);
    if (!squareOff) return;
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    const std::int64_t there =
        squareOff->dueTick +
        std::max(gf_roundTicks(distanceNm(*squareOff, s1) * kTicksPerHour / taxiKt), kMinSampleTicks);
    queue[1].dueTick = gsl::narrow<std::int32_t>(std::max<std::int64_t>(s1.dueTick, there));
    for (std::size_t k = 2; k < queue.size(); ++k)
        queue[k].dueTick = std::max(queue[k].dueTick, queue[k - 1].dueTick + 1);
    queue.insert(queue.begin() + 1, *squareOff);
}
}  // namespace

void gf_retimeLegForARoll(LiveAc& aircraft) {
    if (aircraft.makingUpAPause == 0) return;
    // Still taxiing to the runway the stream rolls on, it makes the way up at
    // taxi speed; its roll starts where it lines up. (So does one whose roll
    // ended in the pause: the stream taxies on beside the roll's line.)
    if (!aircraft.samples.empty() && (!lf_linedUpFor(aircraft, aircraft.samples.front()) ||
                                      lf_besideTheRollBefore(aircraft, aircraft.samples.front()))) {
        lf_hurryTheLeg(aircraft, gf_taxiCeilingKt(aircraft.sizeCategory));
        return;
    }
    aircraft.makingUpAPause = 0;
    if (aircraft.samples.empty()) return;
    lf_hurryTheLeg(aircraft, gf_groundCeilingKt(aircraft, lf_runsPaceKt(aircraft)));
}

void gf_hurryTheRun(LiveAc& aircraft) {
    if (aircraft.takeOffSeen == 0 || aircraft.samples.empty() || aircraft.makingUpAPause != 0) return;
    const PosSample& front = aircraft.samples.front();
    // (A report whose field reads a stale 0 hides whether the reports
    // dropped before it were the run's jumps; due as late after the stream
    // as a pause, the aircraft is as far behind.)
    const bool late = front.streamTick != 0 && lf_reportedKt(aircraft, front) == 0.0 &&
                      static_cast<std::int64_t>(front.dueTick) - front.streamTick >= kPauseTicks;
    if (front.airborne != 0 || front.stationary != 0 ||
        (lf_unheardBeforeS(aircraft, front) * 100.0 < kPauseTicks && !late) || !lf_linedUpFor(aircraft, front) ||
        lf_besideTheRollBefore(aircraft, front))
        return;
    lf_hurryTheLeg(aircraft, gf_groundCeilingKt(aircraft, lf_runsPaceKt(aircraft)));
}

void gf_joinTheRunAhead(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    // (A helicopter makes no run: it lifts off where it is, and its stream
    // going on at any pace is no take-off to line up for.)
    if (aircraft.makingUpAPause == 0 || aircraft.phase != AcPhase::taxi || aircraft.landed != 0 ||
        queue.size() < 2 || aircraft.groundMode == 0 || aircraft.sizeCategory == SizeCategory::Rotorcraft)
        return;
    PosSample& front = queue.front();
    // (A join of its own under way already has no stream tick. The report
    // the stream resumed with may be airborne already: its line-up and roll
    // fell in the pause.)
    if (front.streamTick == 0) return;
    // (A run that only rolls, slower than a take-off, may be rejected yet:
    // the stream's roll-out then goes on along the way it is timed on.)
    const double liftKt = gf_takeOffSpeedKt(aircraft.sizeCategory);
    const auto run = std::find_if(std::next(queue.begin()), queue.end(), [&](const PosSample& s) {
        return s.airborne != 0 || s.groundSpeedKt >= liftKt;
    });
    const bool runSeen = run != queue.end();
    if (!runSeen && aircraft.takeOffSeen == 0) return;
    // The run's line: from the report to the farthest on, a long way so the
    // feed's noise tilts it little.
    const PosSample& last = queue.back();
    if (distanceNm(front, last) * kMetersPerNm < kRunLineLeastM) return;
    // Better, the line fitted through the run's own reports, once they
    // spread along it far enough that, drawn back to where the aircraft
    // joins it, it still lies on the runway: the report the stream resumed
    // with may lie on the turn onto the runway, or a grid step aside.
    double way = gf_bearingRad(gf_samplePoint(front), gf_samplePoint(last));
    PosSample onTheLine = front;
    if (runSeen) {
        // (One report of the run so far: the line from the report the stream
        // resumed with through it.)
        std::optional<RunsLine> line = lf_runsLine(run, queue.cend());
        if (!line) line = lf_runsLine(queue.cbegin(), queue.cend());
        if (!line) return;
        way = line->wayRad;
        const FlatPoint here = gf_flatFrom(line->at, gf_acPoint(aircraft));
        const double back = -(here.northM * std::cos(way) + here.eastM * std::sin(way));
        const double aside = -here.northM * std::sin(way) + here.eastM * std::cos(way);
        if (std::fabs(aside) >= kJoinLeastM && kRunLineBackTimes * line->spreadM < back) return;
        const FlatPoint there = gf_flatFrom(line->at, gf_samplePoint(front));
        const double along = there.northM * std::cos(way) + there.eastM * std::sin(way);
        const GeoPoint at = gf_pointFrom(line->at, {along * std::cos(way), along * std::sin(way)});
        onTheLine.lat = at.lat;
        onTheLine.lon = at.lon;
    }
    const std::optional<PosSample> join = lf_joinOnto(aircraft, onTheLine, way);
    if (!join) {
        // On the run's line already, lined up along it behind the report (it
        // taxied onto the runway making the pause up): the rest is its roll,
        // at the run's pace, however slow a taxi the pause showed. (A
        // helicopter makes no run: it lifts off where it is.)
        if (aircraft.sizeCategory != SizeCategory::Rotorcraft && lf_linedUpFor(aircraft, front)) {
            for (auto it = std::next(queue.begin()); it != queue.end(); ++it)
                if (it->airborne == 0) front.groundSpeedKt = std::max(front.groundSpeedKt, it->groundSpeedKt);
            if (runSeen) front.groundSpeedKt = std::max(front.groundSpeedKt, run->groundSpeedKt);
            gf_retimeLegForARoll(aircraft);
        }
        return;
    }
    if (!runSeen) return;
    // Lined up there, it runs: on to the report at the run's pace (its field
    // there, as slow as it entered the runway or stale, is not the run's).
    // It and the run after it fall due as the stream said again (not at the
    // taxi's pace across the field they were timed at): the run's pace sets
    // how late the aircraft gets there.
    front.groundSpeedKt = std::max(front.groundSpeedKt, run->groundSpeedKt);
    queue.push_front(*join);
    lf_dueAsTheStreamSaid(queue);
    lf_straightAt(aircraft, *join);
    aircraft.turnsAtTaxi = 1;
}

void gf_meetTheStream(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (aircraft.makingUpAPause == 0 || aircraft.phase != AcPhase::taxi || aircraft.takeOffSeen != 0 ||
        aircraft.sizeCategory == SizeCategory::Rotorcraft || queue.size() < 2 || aircraft.groundMode == 0)
        return;
    if (lf_leadInAnew(aircraft)) return;
    const PosSample& front = queue.front();
    if (front.streamTick == 0 || front.airborne != 0) return;
    const std::size_t meet = lf_newestComingBack(aircraft, 0);
    if (meet == 0) {
        // The stream goes on from the resumed report away from the aircraft
        // or across its way: it comes onto the stream's way there nose first.
        const std::size_t newest = lf_newestTaxiing(aircraft, 0);
        if (distanceNm(front, queue[newest]) * kMetersPerNm < kLeadInWayLeastM) return;
        const double way = gf_bearingRad(gf_samplePoint(front), gf_samplePoint(queue[newest]));
        if (lf_leadIn(aircraft, front, way)) lf_meetAt(aircraft, way);
        return;
    }
    const double way = gf_bearingRad(gf_samplePoint(front), gf_samplePoint(queue[meet]));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(meet));
    lf_meetAt(aircraft, way);
}

void gf_retimeLegForARunAhead(LiveAc& aircraft, const PosSample& sample) {
    // Making up a pause after which the stream runs faster than a taxi (its
    // take-off run, seen or not yet), the aircraft still taxiing to where it
    // lines up is late for it: taxi speed, not the pace the pause shows.
    if (aircraft.makingUpAPause == 0 || aircraft.samples.empty() || sample.airborne != 0 ||
        sample.groundSpeedKt <= gf_taxiCeilingKt(aircraft.sizeCategory) ||
        lf_linedUpFor(aircraft, aircraft.samples.front()))
        return;
    lf_hurryTheLeg(aircraft, gf_taxiCeilingKt(aircraft.sizeCategory));
}

void gf_retimeLegForTheStreamsPace(LiveAc& aircraft) {
    // Taxiing to a report of its stream, not to a sample of its own (a hold,
    // a path's extension, a stand) nor to one where it stops.
    if (aircraft.samples.empty() || aircraft.phase != AcPhase::taxi || aircraft.refillState > 0) return;
    const PosSample& target = aircraft.samples.front();
    if (target.streamTick == 0 || target.stationary != 0 || target.dueTick <= target.streamTick) return;
    lf_hurryTheLeg(aircraft, lf_behindKt(aircraft, 0));
}


bool gf_bridgesAPause(const LiveAc& aircraft, const PosSample& from, const PosSample& to) {
    // (A take-off seen with the report the stream resumed with changes
    // nothing for one that waited: it is not on its run yet.)
    if (lf_unheardBeforeS(aircraft, to) * 100.0 < kPauseTicks ||
        (aircraft.takeOffSeen != 0 && gf_ownGroundSpeedKt(aircraft) >= kCreepKt))
        return false;
    // It waited out the pause where it held, or where its samples ran out
    // (still moving when the stream fell quiet, it stopped at the last).
    const bool waited = from.stationary != 0 ||
                        (!aircraft.samples.empty() && &from == &aircraft.samples.front() &&
                         static_cast<std::int64_t>(now()) - from.dueTick >= kWaitedAtTheLastTicks &&
                         gf_distanceNm(gf_samplePoint(from), gf_acPoint(aircraft)) <= kStandingNoiseNm);
    if (!waited) return false;
    // A landing's roll-out slows to a taxi's pace within half a minute: one
    // the feed lost longer than that is made up at taxi speed, however fast
    // its speed field, stale from before the pause, still reads.
    if (aircraft.landed != 0 && aircraft.takeOffSeen == 0 && lf_unheardBeforeS(aircraft, to) >= kRollOutSlowedS)
        return true;
    // Rolling when the feed fell quiet, the stream resumed nearer than a
    // taxi would have got over the pause: its roll ended meanwhile (a
    // roll-out that came to rest, a run given up), and the report's field
    // is stale from it. A roll that went on would lie far beyond.
    if (lf_rollingBefore(aircraft, to) && from.streamTick != 0 && to.streamTick > from.streamTick &&
        distanceNm(from, to) * kTicksPerHour / static_cast<double>(static_cast<std::int64_t>(to.streamTick) -
                                                                   from.streamTick) <=
            gf_taxiCeilingKt(aircraft.sizeCategory))
        return true;
    // Lined up, the stream resumed rolling straight ahead of it: its take-off
    // run, which it follows at the stream's speed. The roll goes on the way
    // the nose points, too: one that resumed on a runway the aircraft still
    // taxies towards (it waited on the taxiway) is made up at taxi speed.
    if (to.groundSpeedKt <= gf_taxiCeilingKt(aircraft.sizeCategory) || !lf_linedUpFor(aircraft, to)) return true;
    // Rolling when the feed fell quiet, the roll went on along the nose's
    // line: a report well beside it is the aircraft's taxi after it turned
    // off in the pause, its fields stale from the roll.
    return lf_besideTheRollBefore(aircraft, to);
}

double gf_streamSpeedOnKt(const LiveAc& aircraft, std::size_t from) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (from >= queue.size() || queue[from].streamTick == 0) return 0.0;
    const PosSample& start = queue[from];
    // Over taxi speed only where the fields on the way show a roll too, and
    // along their tracks: across a stretch of jumping reports the positions
    // show any pace. (The
    // fields as the stream said them: a sample's own may have been set for
    // the motion's sake.)
    double fieldsKt = lf_reportedKt(aircraft, start);
    for (std::size_t k = from + 1; k < queue.size(); ++k) {
        fieldsKt = std::max(fieldsKt, lf_reportedKt(aircraft, queue[k]));
        const std::int64_t ticks = static_cast<std::int64_t>(queue[k].streamTick) - start.streamTick;
        if (queue[k].streamTick == 0 || ticks < kLongSpanTicks) continue;
        const double shownKt = distanceNm(start, queue[k]) * kTicksPerHour / static_cast<double>(ticks);
        const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
        return fieldsKt > taxiKt && lf_alongTheirTracks(start, queue[k]) ? shownKt : std::min(shownKt, taxiKt);
    }
    return 0.0;
}

double gf_positionsSpeedKt(const LiveAc& aircraft, double fieldsKt, double shownKt) {
    // Over taxi speed only where the fields are too (a roll whose fields lag
    // a little): a taxi's positions on the feed's grid show more than it goes.
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    return std::min(shownKt, fieldsKt > taxiKt ? kPositionsShare * fieldsKt : taxiKt);
}

double gf_groundCeilingKt(const LiveAc& aircraft, double streamKt) {
    const double kt = std::max(streamKt, kLeastStreamKt);
    const double taxiKt = gf_taxiCeilingKt(aircraft.sizeCategory);
    // A helicopter lifts off rather than rolling for it.
    if (aircraft.sizeCategory == SizeCategory::Rotorcraft) return std::min(kCatchUpFactor * kt, taxiKt);
    return std::min(kCatchUpFactor * kt, std::max(taxiKt, kt));
}

double gf_ownGroundSpeedKt(const LiveAc& aircraft) {
    double metresPerTick = 0.0;
    if (gf_hasCurve(aircraft.curve)) {
        metresPerTick = aircraft.curve.tStep * gf_curveLengthM(aircraft.curve, 0.0, 1.0);
    } else {
        const double north = aircraft.latStep * kMetresPerDegreeLat;
        const double east = aircraft.lonStep * gf_metresPerDegreeLon(aircraft.lat);
        metresPerTick = std::hypot(north, east);
    }
    return metresPerTick / kMetersPerNm * kTicksPerHour;
}

bool gf_hasCurve(const GroundCurve& curve) {
    return !std::isnan(curve.controlEastM) && !std::isnan(curve.controlNorthM);
}

void gf_clearCurve(GroundCurve& curve) {
    curve = GroundCurve{};
    curve.xStart = curve.xEnd = std::numeric_limits<double>::quiet_NaN();
}

void lf_buildCurve(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue.size() < 3) return;
    const PosSample s1 = queue[1];
    PosSample& s2 = queue[2];
    if (s2.groundSpeedKt == 0.0) s2.groundSpeedKt = (queue[0].groundSpeedKt + s1.groundSpeedKt) / 2.0;
    gf_setCurve(aircraft, lf_controlAhead(aircraft, gf_samplePoint(s1)), gf_samplePoint(s2));
    queue.erase(queue.begin() + 1);  // s1 is only the control point
}

GeoPoint lf_controlAhead(const LiveAc& aircraft, const GeoPoint& control) {
    const double eastScale = gf_metresPerDegreeLon(aircraft.lat);
    const double north = (control.lat - aircraft.lat) * kMetresPerDegreeLat;
    const double east = gf_lonDifference(aircraft.lon, control.lon) * eastScale;
    const double facing = aircraft.phase == AcPhase::pushing_back ? aircraft.heading + kPi : aircraft.heading;
    const double ahead = north * std::cos(facing) + east * std::sin(facing);
    if (ahead <= kControlAheadShare * std::hypot(north, east)) return control;
    // Moved towards that line by no more than a feed's noise, so a long leg
    // does not follow a nose that points a little off.
    const double shiftNorth = ahead * std::cos(facing) - north, shiftEast = ahead * std::sin(facing) - east;
    const double share = std::min(1.0, kControlShiftM / std::max(std::hypot(shiftNorth, shiftEast), 1e-9));
    return {control.lat + share * shiftNorth / kMetresPerDegreeLat, control.lon + share * shiftEast / eastScale};
}

void gf_setCurve(LiveAc& aircraft, const GeoPoint& control, const GeoPoint& end) {
    GroundCurve& curve = aircraft.curve;
    curve.originLat = aircraft.lat;
    curve.originLon = aircraft.lon;
    curve.xStart = 0.0;
    curve.xEnd = 1.0;
    curve.t = 0.0;
    const double eastScale = gf_metresPerDegreeLon(curve.originLat);
    curve.controlNorthM = (control.lat - curve.originLat) * kMetresPerDegreeLat;
    curve.controlEastM = gf_lonDifference(curve.originLon, control.lon) * eastScale;
    curve.endNorthM = (end.lat - curve.originLat) * kMetresPerDegreeLat;
    curve.endEastM = gf_lonDifference(curve.originLon, end.lon) * eastScale;
}

bool gf_curvePoint(const GroundCurve& curve, GeoPoint& position, double& heading, double x) {
    if (!gf_hasCurve(curve) || !(x >= curve.xStart && x <= curve.xEnd)) return false;
    const double t = (x - curve.xStart) / (curve.xEnd - curve.xStart);
    if (!(t >= 0.0 && t <= 1.0)) return false;
    const double u = 1.0 - t;
    const double north = 2.0 * u * t * curve.controlNorthM + t * t * curve.endNorthM;
    const double east = 2.0 * u * t * curve.controlEastM + t * t * curve.endEastM;
    position.lat = curve.originLat + north / kMetresPerDegreeLat;
    double lon = curve.originLon + east / gf_metresPerDegreeLon(curve.originLat);
    if (lon >= 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    position.lon = lon;
    const double dNorth = 2.0 * t * (curve.endNorthM - curve.controlNorthM) + 2.0 * u * curve.controlNorthM;
    const double dEast = 2.0 * t * (curve.endEastM - curve.controlEastM) + 2.0 * u * curve.controlEastM;
    heading = gf_wrapHeading(std::atan2(dEast, dNorth));
    return true;
}

namespace {
// How fast the curve's point moves as its parameter runs (metres per unit).
double curveSpeedM(const GroundCurve& curve, double t) {
    const double north = 2.0 * t * (curve.endNorthM - curve.controlNorthM) + 2.0 * (1.0 - t) * curve.controlNorthM;
    const double east = 2.0 * t * (curve.endEastM - curve.controlEastM) + 2.0 * (1.0 - t) * curve.controlEastM;
    return std::hypot(north, east);
}
}  // namespace

double gf_curveLengthM(const GroundCurve& curve, double from, double to) {
    // Simpson's rule: the speed is the root of a quadratic, smooth enough.
    constexpr int kIntervals = 16;
    if (!gf_hasCurve(curve) || !(to > from)) return 0.0;
    const double h = (to - from) / kIntervals;
    double sum = curveSpeedM(curve, from) + curveSpeedM(curve, to);
    for (int k = 1; k < kIntervals; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * curveSpeedM(curve, from + k * h);
    return sum * h / 3.0;
}

double gf_curveAdvance(const GroundCurve& curve, double t, double share) {
    const double metres = share * gf_curveLengthM(curve, 0.0, 1.0);
    if (!(metres > 0.0)) return t + share;
    // Newton's steps on the length from t; where the speed is 0 (a control
    // point on the start) the plain step starts it.
    double next = std::min(t + share, 1.0);
    for (int k = 0; k < 20; ++k) {
        const double speed = curveSpeedM(curve, next);
        const double missingM = gf_curveLengthM(curve, t, next) - metres;
        if (!(speed > 1e-9) || std::fabs(missingM) < 1e-5) break;
        next = std::clamp(next - missingM / speed, t, 1.0);
    }
    return next;
}

void lf_insertMidSample(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (queue.size() < 2) return;
    const PosSample s0 = queue[0];
    const PosSample s1 = queue[1];
    PosSample mid = s0;
    mid.lat = (s0.lat + s1.lat) / 2.0;
    double lon = s0.lon + gf_lonDifference(s0.lon, s1.lon) / 2.0;
    if (lon >= 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    mid.lon = lon;
    mid.groundSpeedKt = (s0.groundSpeedKt + s1.groundSpeedKt) / 2.0;
    // The nose on the way to s1 is the one its report shows, not the one
    // the aircraft stood with at s0 (nose out where a push left it, say):
    // a mid sample that carried it on would read as a stream going tail first.
    mid.trueHeading = s1.trueHeading;
    mid.heardKt = static_cast<float>(mid.groundSpeedKt);
    mid.altitudeFt = (s0.altitudeFt + s1.altitudeFt) / 2.0;
    mid.dueTick = gf_roundTicks((static_cast<double>(s0.dueTick) + s1.dueTick) / 2.0);
    if (s0.streamTick != 0 && s1.streamTick != 0)
        mid.streamTick = gf_roundTicks((static_cast<double>(s0.streamTick) + s1.streamTick) / 2.0);
    mid.airborne = mid.altitudeFt > 0.0 ? 1 : 0;
    if (mid.altitudeFt <= 0.0) mid.altitudeFt = 0.0;
    mid.stationary = 0;
    queue.insert(queue.begin() + 1, mid);
}

void lf_checkSpeedChange(LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (queue.size() < 2) return;
    const PosSample& s0 = queue[0];
    const PosSample& s1 = queue[1];
    const bool moving = s0.groundSpeedKt > 0.0 || s1.groundSpeedKt > 0.0;
    // Across a pause of the feed the speeds before and after it say nothing
    // of the way between: the leg makes the pause up at taxi speed whole.
    if (gf_bridgesAPause(aircraft, s0, s1)) return;
    if (moving && std::fabs(s0.groundSpeedKt - s1.groundSpeedKt) > kSpeedChangeKt &&
        distanceNm(s0, s1) >= kHundredMetresNm)
        lf_insertMidSample(aircraft);
}

bool lf_removeNearUser(LiveAc& aircraft, int row) {
    const NearUserRow& limits = kNearUserRows[row == 0 ? 0 : 1];
    const GeoPoint user{g_userRef.lat, g_userRef.lon};
    const GeoPoint position{aircraft.lat, aircraft.lon};
    const double d = gf_distanceNm(user, position);
    if (d > limits.distanceNm || std::abs(aircraft.altitudeFt - g_userRef.altitudeFt) >= limits.altitudeFt)
        return false;
    const double x = normalised(aircraft.heading - gf_bearingRad(user, position));
    const double along = std::cos(x) * d * kFeetPerNm;
    const double lateral = std::abs(std::sin(x)) * d * kFeetPerNm;
    if (along <= 0.0 || lateral > limits.lateralFt) return false;
    removeAircraftFromSim(aircraft);
    return true;
}
