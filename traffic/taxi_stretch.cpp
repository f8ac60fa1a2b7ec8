#include "traffic/taxi_stretch.h"

#include <cmath>
#include <algorithm>
#include <deque>
#include <vector>

#include "traffic/ground_movement.h"
#include "traffic/motion_math.h"
#include "traffic/state.h"

namespace {

// Longer than the feed's noise several times over: the way between two
// points this far apart is off by a few degrees at most.
constexpr double kStretchM = 15.0;
// The samples between two this far apart are pulled onto the line between
// them: a queue creeping on may be heard every few metres.
constexpr double kSmoothedStretchM = 10.0;
// Farther off the line than this a sample is no noise but a corner.
constexpr double kLineNoiseM = 6.0;
// Faster than this the reports lie far enough apart to tell the way.
constexpr double kSmoothedBelowKt = 20.0;
// Slower than this a report's field shows a creep.
constexpr double kCreepFieldKt = 5.0;
// Within this of the nose a leg's way is as good as the nose's.
constexpr double kNoiseAsideRad = 15.0 * kDegToRad;
// The stream goes on along the nose past a report when its way on lies
// within this of the nose.
constexpr double kStrayAheadRad = 30.0 * kDegToRad;

double metres(const PosSample& a, const GeoPoint& b) { return gf_distanceNm(gf_samplePoint(a), b) * kMetersPerNm; }

// Taxiing on its own wheels (not towed, no rotorcraft's hover): the way
// its reports show, a few metres apart, is as noisy as the feed's grid.
bool taxiesOnTheGround(const LiveAc& aircraft) {
    return aircraft.phase == AcPhase::taxi && aircraft.groundMode != 0 &&
           aircraft.sizeCategory != SizeCategory::Rotorcraft;
}

bool atATaxisPace(const LiveAc& aircraft) {
    return gf_ownGroundSpeedKt(aircraft) <= gf_taxiCeilingKt(aircraft.sizeCategory);
}

bool taxiesOnItsOwn(const LiveAc& aircraft) {
    return taxiesOnTheGround(aircraft) && aircraft.landed == 0 && aircraft.takeOffSeen == 0;
}

// A landing's roll-out down to a taxi's pace: its reports lie as few metres
// apart as a taxi's, each leg between them as much the feed's noise.
bool rollsOutAtATaxisPace(const LiveAc& aircraft) {
    return taxiesOnTheGround(aircraft) && aircraft.landed != 0 && aircraft.takeOffSeen == 0 && atATaxisPace(aircraft);
}

// Taxiing still to where it lines up, a take-off seen ahead (the stream
// turning onto the runway at a few knots): its way there is as noisy as any
// taxi's, the run's reports a stretch or more apart.
bool taxiesToItsRun(const LiveAc& aircraft) {
    return taxiesOnTheGround(aircraft) && aircraft.landed == 0 && aircraft.takeOffSeen != 0 && atATaxisPace(aircraft);
}

// A sample of the stream's own report, on the ground, at a taxi's pace.
bool smoothable(const PosSample& s) {
    return s.streamTick != 0 && s.airborne == 0 && s.stationary == 0 && s.groundSpeedKt < kSmoothedBelowKt;
}

// A report whose speed field shows a creep (a queue's 1 to 3 kt, and the
// field's noise): the reports lie a few metres apart, each leg between them
// as much the feed's noise as a move, however fast the aircraft makes it up.
bool creepsByItsField(const PosSample& s) {
    return s.stationary == 0 && s.groundSpeedKt > 0.0 && s.groundSpeedKt < kCreepFieldKt;
}

// A leg to a report whose field shows a creep that turns the nose well
// aside, yet ahead: the turn is the feed's noise rather than the queue's
// way. (One behind the nose is a way back, a tow's, say.)
bool creepsAside(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to) {
    const double off = std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading));
    return aircraft.reversing == 0 && creepsByItsField(to) && off > kNoiseAsideRad && off < kPi / 2.0;
}

// A leg shorter than a stretch to a report of the stream that turns the
// nose well aside (or back), while the stream goes on past it along the
// nose: the first queued sample a stretch or more from the aircraft lies
// ahead of it. The report lies off the way by the feed's grid and noise,
// not round a corner. (A sample of the aircraft's own, its way onto a
// stand's axis say, is no noise.)
bool strayAside(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to) {
    const double off = std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading));
    if (aircraft.reversing != 0 || to.streamTick == 0 || off <= kNoiseAsideRad) return false;
    for (std::size_t k = 1; k < aircraft.samples.size(); ++k) {
        const PosSample& s = aircraft.samples[k];
        if (s.airborne != 0) return false;
        if (gf_distanceNm(here, gf_samplePoint(s)) * kMetersPerNm < kStretchM) continue;
        return std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(s)) - aircraft.heading)) <= kStrayAheadRad;
    }
    return false;
}

// A leg shorter than a stretch that turns the nose well aside, yet ahead,
// while the way a stretch on shows (`aheadRad`) keeps to the nose: a zigzag
// of the feed's noise (reports a few metres aside of a straight taxi), not
// a turn.
bool zigzagsAside(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to, std::optional<double> aheadRad) {
    if (aircraft.reversing != 0 || !aheadRad ||
        std::fabs(gf_normaliseRad(*aheadRad - aircraft.heading)) > kNoiseAsideRad)
        return false;
    const double off = std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading));
    return off > kNoiseAsideRad && off < kPi / 2.0;
}

// A leg shorter than a stretch that turns the nose well aside, yet ahead,
// away from the way a stretch on shows (`aheadRad`): setting off or coming
// round a corner, the report lies across from the way by the feed's grid
// and noise; the nose comes round onto that way, not onto the report.
bool turnsAwayFromTheStretch(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to,
                             std::optional<double> aheadRad) {
    if (aircraft.reversing != 0 || !aheadRad) return false;
    const double way = gf_normaliseRad(*aheadRad - aircraft.heading);
    const double leg = gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading);
    return leg * way < 0.0 && std::fabs(leg) > kNoiseAsideRad && std::fabs(leg) < kPi / 2.0;
}

// Tail first, a leg shorter than a stretch that turns the tail well aside
// is the feed's noise (a coarse grid puts the reports of a tow metres to
// either side of its lane) rather than the tug's way.
bool towedAside(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to) {
    const double off =
        std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading - kPi));
    return aircraft.reversing != 0 && off > kNoiseAsideRad;
}

// A leg shorter than a stretch to the newest report heard, whose field
// shows the stream taxiing on, that turns the nose well aside, yet ahead:
// no report beyond tells the way on yet, and the report lies off the way
// the aircraft came by the feed's grid and noise (the last of a stream
// that ends still taxiing, say), not round a corner.
bool runsOnAside(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to) {
    if (aircraft.reversing != 0 || aircraft.samples.size() > 1 || to.streamTick == 0 || to.stationary != 0 ||
        to.groundSpeedKt < kCreepFieldKt)
        return false;
    const double off = std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading));
    return off > kNoiseAsideRad && off < kPi / 2.0;
}

// The reports whose heading fields tell, from the first a stretch off.
constexpr std::size_t kNoseFieldsRead = 3;
// Fewer fields than this tell nothing (one report, maybe a stale one, after
// a pause of the feed).
constexpr std::size_t kNoseFieldsLeast = 2;

}  // namespace

void gf_smoothTheTaxiStretch(LiveAc& aircraft) {
    std::deque<PosSample>& queue = aircraft.samples;
    if (!taxiesOnItsOwn(aircraft) || queue.size() < 3) return;
    const PosSample& newest = queue.back();
    if (newest.airborne != 0 || newest.groundSpeedKt >= kSmoothedBelowKt) return;
    const GeoPoint end = gf_samplePoint(newest);
    // The stretch's start: the last sample (or the aircraft, where it is)
    // a stretch's length back; none across a pause of the feed.
    std::size_t first = queue.size() - 1;
    GeoPoint start = gf_acPoint(aircraft);
    bool found = false;
    while (first > 0) {
        --first;
        const PosSample& s = queue[first];
        if (s.airborne != 0 || s.groundSpeedKt >= kSmoothedBelowKt) return;
        if (s.streamTick != 0 && queue[first + 1].streamTick != 0 &&
            queue[first + 1].streamTick - s.streamTick >= gf_roundTicks(kFeedPauseS * 100.0))
            return;
        if (metres(s, end) >= kSmoothedStretchM && first + 2 < queue.size()) {
            start = gf_samplePoint(s);
            found = true;
            break;
        }
    }
    if (!found && gf_distanceNm(gf_acPoint(aircraft), end) * kMetersPerNm < kSmoothedStretchM) return;
    const std::size_t from = found ? first + 1 : 0;
    const FlatPoint line = gf_flatFrom(start, end);
    const double length = std::hypot(line.northM, line.eastM);
    if (length < kSmoothedStretchM) return;
    const FlatPoint along{line.northM / length, line.eastM / length};
    // Each sample's place along the line, in order; none moved unless all
    // lie within the noise of it (else the stretch holds a corner).
    std::vector<double> places;
    double reached = 0.0;
    // (The front sample is the one the aircraft is on its way to: left as it is.)
    const std::size_t k0 = std::max<std::size_t>(from, 1);
    for (std::size_t k = k0; k + 1 < queue.size(); ++k) {
        const FlatPoint f = gf_flatFrom(start, gf_samplePoint(queue[k]));
        const double on = f.northM * along.northM + f.eastM * along.eastM;
        const double aside = -f.northM * along.eastM + f.eastM * along.northM;
        if (std::fabs(aside) > kLineNoiseM || on < -kLineNoiseM || on > length + kLineNoiseM) return;
        reached = std::clamp(std::max(on, reached), 0.0, length);
        places.push_back(reached);
    }
    for (std::size_t k = k0; k + 1 < queue.size(); ++k) {
        PosSample& s = queue[k];
        if (!smoothable(s)) continue;
        const double at = places[k - k0];
        const GeoPoint p = gf_pointFrom(start, {along.northM * at, along.eastM * at});
        s.lat = p.lat;
        s.lon = p.lon;
    }
}

std::optional<double> gf_stretchWayRad(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (queue.empty() || queue.front().airborne != 0) return std::nullopt;
    for (std::size_t k = 1; k < queue.size(); ++k) {
        if (queue[k].airborne != 0) return std::nullopt;
        if (gf_distanceNm(gf_samplePoint(queue.front()), gf_samplePoint(queue[k])) * kMetersPerNm >= kStretchM)
            return gf_bearingRad(gf_samplePoint(queue.front()), gf_samplePoint(queue[k]));
    }
    return std::nullopt;
}

std::optional<ShortLeg> gf_shortTaxiLeg(const LiveAc& aircraft, bool creeping) {
    const std::deque<PosSample>& queue = aircraft.samples;
    // (The stream's last sample, where it came to rest, is crept onto: that
    // is where the aircraft stands, on a stand, say. One creeping to a last
    // sample whose field shows a creep goes on: that is no rest but the
    // newest report of a queue's creep heard so far. A roll-out down to a
    // taxi's pace goes along its nose past a report well off its way; it
    // creeps off from where it came to rest as the rest of its way takes it.)
    const bool rollOut = !taxiesOnItsOwn(aircraft) && rollsOutAtATaxisPace(aircraft);
    if (!(taxiesOnItsOwn(aircraft) || taxiesToItsRun(aircraft) || rollOut) || queue.empty()) return std::nullopt;
    const GeoPoint here = gf_acPoint(aircraft);
    const bool runsOn = runsOnAside(aircraft, here, queue.front());
    if ((queue.size() < 2 && !(creeping && creepsByItsField(queue.front())) && !runsOn) ||
        queue.front().airborne != 0 || queue.front().groundSpeedKt >= kSmoothedBelowKt)
        return std::nullopt;
    const double legM = gf_distanceNm(here, gf_samplePoint(queue.front())) * kMetersPerNm;
    ShortLeg leg;
    for (const PosSample& s : queue) {
        if (s.airborne != 0) break;
        if (gf_distanceNm(here, gf_samplePoint(s)) * kMetersPerNm >= kStretchM) {
            leg.aheadRad = gf_bearingRad(here, gf_samplePoint(s));
            break;
        }
    }
    const bool aside = runsOn || creepsAside(aircraft, here, queue.front()) ||
                       strayAside(aircraft, here, queue.front()) ||
                       zigzagsAside(aircraft, here, queue.front(), leg.aheadRad) ||
                       turnsAwayFromTheStretch(aircraft, here, queue.front(), leg.aheadRad) ||
                       towedAside(aircraft, here, queue.front());
    if (rollOut && !aside) return std::nullopt;
    if (legM >= (creeping || aside ? kStretchM : kLineNoiseM)) return std::nullopt;
    return leg;
}

bool gf_aStretchAway(const LiveAc& aircraft, const PosSample& sample) {
    return sample.airborne == 0 && gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(sample)) * kMetersPerNm >= kStretchM;
}

bool gf_restsBeyondTheNoise(const LiveAc& aircraft) {
    const std::deque<PosSample>& queue = aircraft.samples;
    if (aircraft.phase != AcPhase::taxi || aircraft.sizeCategory == SizeCategory::Rotorcraft || queue.empty() ||
        queue.front().airborne != 0 || queue.front().stationary != 0)
        return false;
    const bool last = queue.size() == 1 || (queue[1].stationary != 0 && gf_samePosition(queue[0], queue[1]));
    return last && gf_distanceNm(gf_acPoint(aircraft), gf_samplePoint(queue.front())) * kMetersPerNm >= kLineNoiseM;
}

std::optional<StretchNose> gf_noseOverAStretch(const LiveAc& aircraft, double leadsRad) {
    const GeoPoint here = gf_acPoint(aircraft);
    std::optional<double> way, against, along;
    std::size_t read = 0, leading = 0;
    for (const PosSample& s : aircraft.samples) {
        if (s.airborne != 0) break;
        if (s.streamTick == 0) continue;
        if (!way) {
            if (gf_distanceNm(here, gf_samplePoint(s)) * kMetersPerNm < kStretchM) continue;
            way = gf_bearingRad(here, gf_samplePoint(s));
        }
        // A report without the field among them: the fields there are a
        // stale report's, held from where the stream stood (no nose read).
        // One standing: the way there is the aircraft's offset from where
        // its stream stands, no tow's.
        if (!s.trueHeading || s.stationary != 0) return std::nullopt;
        ++read;
        const bool tail = std::fabs(gf_normaliseRad(*way - *s.trueHeading)) > leadsRad;
        std::optional<double>& field = tail ? against : along;
        if (!field) field = s.trueHeading;
        if (tail) ++leading;
        if (read == kNoseFieldsRead) break;
    }
    if (read < kNoseFieldsLeast) return std::nullopt;
    const bool tailLeads = 2 * leading > read;
    return StretchNose{tailLeads, tailLeads ? *against : *along, *way};
}

bool gf_withinTheNoise(const PosSample& a, const PosSample& b) {
    return a.airborne == 0 && b.airborne == 0 &&
           gf_distanceNm(gf_samplePoint(a), gf_samplePoint(b)) * kMetersPerNm < kLineNoiseM;
}

bool gf_legWithinAStretch(const LiveAc& aircraft) {
    return !aircraft.samples.empty() && metres(aircraft.samples.front(), gf_acPoint(aircraft)) < kStretchM;
}

bool gf_withinAStretch(const PosSample& a, const PosSample& b) {
    return a.airborne == 0 && b.airborne == 0 &&
           gf_distanceNm(gf_samplePoint(a), gf_samplePoint(b)) * kMetersPerNm < kStretchM;
}
