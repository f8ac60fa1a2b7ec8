#include "traffic/taxi_stretch.h"

#include <cmath>
#include <algorithm>
#include <deque>
#include <vector>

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

double metres(const PosSample& a, const GeoPoint& b) { return gf_distanceNm(gf_samplePoint(a), b) * kMetersPerNm; }

bool taxiesOnItsOwn(const LiveAc& aircraft) {
    return aircraft.phase == AcPhase::taxi && aircraft.groundMode != 0 && aircraft.landed == 0 &&
           aircraft.takeOffSeen == 0 && aircraft.sizeCategory != SizeCategory::Rotorcraft;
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

// Tail first, a leg shorter than a stretch that turns the tail well aside
// is the feed's noise (a coarse grid puts the reports of a tow metres to
// either side of its lane) rather than the tug's way.
bool towedAside(const LiveAc& aircraft, const GeoPoint& here, const PosSample& to) {
    const double off =
        std::fabs(gf_normaliseRad(gf_bearingRad(here, gf_samplePoint(to)) - aircraft.heading - kPi));
    return aircraft.reversing != 0 && off > kNoiseAsideRad;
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
    // newest report of a queue's creep heard so far.)
    if (!taxiesOnItsOwn(aircraft) || queue.empty() ||
        (queue.size() < 2 && !(creeping && creepsByItsField(queue.front()))) ||
        queue.front().airborne != 0 ||
        queue.front().groundSpeedKt >= kSmoothedBelowKt)
        return std::nullopt;
    const GeoPoint here = gf_acPoint(aircraft);
    const double legM = gf_distanceNm(here, gf_samplePoint(queue.front())) * kMetersPerNm;
    const bool aside = creepsAside(aircraft, here, queue.front()) || towedAside(aircraft, here, queue.front());
    if (legM >= (creeping || aside ? kStretchM : kLineNoiseM)) return std::nullopt;
    ShortLeg leg;
    for (const PosSample& s : queue) {
        if (s.airborne != 0) break;
        if (gf_distanceNm(here, gf_samplePoint(s)) * kMetersPerNm >= kStretchM) {
            leg.aheadRad = gf_bearingRad(here, gf_samplePoint(s));
            break;
        }
    }
    return leg;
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
