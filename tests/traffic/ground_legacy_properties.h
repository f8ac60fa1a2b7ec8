// The judges the randomised ground test used before its properties were
// judged from outside: they read the program's own flags (its roll, its
// reversing, the stand it drives onto) and allow what those say. CI still
// holds the properties whose outside judges some drawn cases fail (see
// ground_random_test.cpp), so that what they guard cannot slip back; each
// goes once its outside judge holds.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ground_properties.h"
#include "traffic/stand_parking.h"

namespace ground_test::legacy {

// Whether the delayed feed reports the aircraft rolling on the runway
// faster than `kt` within `slackS` seconds of the time (s): its speed fields
// are all the engine knows of a roll (a stale one included).
inline bool feedRollsNear(const std::vector<Fix>& fixes, double t, double kt, double slackS) {
    return std::any_of(fixes.begin(), fixes.end(), [&](const Fix& f) {
        return std::fabs(f.t - t) <= slackS && f.sample.groundSpeedKt > kt && onTheRunway(gf_samplePoint(f.sample));
    });
}

// Off the runway's take-off and landing rolls, never faster over half a
// second than `ceilingKt`. A roll is the engine's own (rolling out, or
// taking off) or, near the runway, one the delayed route makes or the
// delayed feed reports within a minute: the aircraft lags or leads the
// delayed stream a little there, entering the runway behind a stream that
// already rolls, say.
inline Verdict taxiPace(const Watched& w, const Route& route, const std::vector<Fix>& fixes, double ceilingKt) {
    constexpr std::size_t kWindow = 50;
    double fastest = 0.0;
    std::string when;
    for (std::size_t k = kWindow; k < w.path.size(); ++k) {
        const Watched::Place& from = w.path[k - kWindow];
        const Watched::Place& to = w.path[k];
        if (to.tick - from.tick != static_cast<std::int32_t>(kWindow)) continue;
        const double kt = metresBetween(from.at, to.at) / kMetersPerNm * 3600.0 / (kWindow / 100.0);
        if (kt <= ceilingKt || kt <= fastest) continue;
        bool onGround = true, roll = false, runway = false, nearTheRunway = false;
        for (std::size_t j = k - kWindow; j <= k; ++j) {
            onGround = onGround && w.path[j].onGround;
            roll = roll || w.path[j].roll;
            runway = runway || onTheRunway(w.path[j].at);
            nearTheRunway = nearTheRunway || metresOffTheRunway(w.path[j].at) <= kRunwayApproachM;
        }
        if (!onGround || roll) continue;
        const double delayed = secondsOf(to.tick) - 30.0;
        if (runway && routeRollsNear(route, delayed, ceilingKt, 60.0)) continue;
        if (nearTheRunway && feedRollsNear(fixes, delayed, ceilingKt, 30.0)) continue;
        fastest = kt;
        when = fmt::format("{:.0f} kt at {:.1f} s, {}", kt, secondsOf(to.tick), gf_phaseName(to.phase));
    }
    if (fastest == 0.0) return std::nullopt;
    return when;
}


// Moving faster than `leastKt` on the ground, the nose (the tail when
// pushed or towed back) within `mostDeg` of the way the aircraft moves,
// tick by tick.
inline Verdict noseAlong(const Watched& w, double leastKt, double mostDeg) {
    const double leastStepM = leastKt * kMetersPerNm / 3600.0 / 100.0;
    double worst = 0.0;
    std::string when;
    for (std::size_t k = 1; k < w.path.size(); ++k) {
        const Watched::Place& before = w.path[k - 1];
        const Watched::Place& p = w.path[k];
        if (p.tick != before.tick + 1 || !p.onGround || !before.onGround) continue;
        if (metresBetween(before.at, p.at) < leastStepM) continue;
        const double facing = p.phase == AcPhase::pushing_back || p.reversing ? p.heading + kPi : p.heading;
        const double off = std::fabs(gf_normaliseRad(gf_bearingRad(before.at, p.at) - facing)) * kRadToDeg;
        if (off > mostDeg && off > worst) {
            worst = off;
            when = fmt::format("{:.0f} deg off at {:.2f} s, {}", off, secondsOf(p.tick), gf_phaseName(p.phase));
        }
    }
    if (worst == 0.0) return std::nullopt;
    return when;
}

// Driving onto a stand: the curve round onto its axis bulges out this far.
constexpr double kOntoStandM = 10.0;

// While the stream stands (each stop of the route that the feed reports),
// the aircraft stays within `standingReachM` of where it stands (after its
// push-back, whose length and turn are the program's own, within
// `pushedReachM` of it) and turns no more
// than `mostTurnDeg` in any minute (driving onto a stand apart). It is
// judged from `settleS` after the delayed stream's first report there (not
// one of a stray or a jump),
// plus the time the aircraft then still needs to get there, up to 5 s
// before the delayed stream moves off.
inline Verdict standsWithTheStream(const Watched& w, const Route& route, const std::vector<Fix>& fixes,
                                   double ceilingKt, double settleS, double standingReachM, double mostTurnDeg,
                                   std::optional<double> pushedStandS = std::nullopt, double pushedReachM = 0.0,
                                   const std::vector<std::pair<double, double>>& silences = {}) {
    const double end = route.points().back().t;
    for (const auto& [from, to] : route.standing()) {
        const double reachM = pushedStandS && from == *pushedStandS ? pushedReachM : standingReachM;
        // The first report there: a stray or a jump says nothing of it.
        const GeoPoint there = gf_samplePoint(truthAt(route.points(), from));
        const auto first = std::find_if(fixes.begin(), fixes.end(), [&](const Fix& f) {
            return f.t >= from && metresBetween(gf_samplePoint(f.sample), there) <= 30.0;
        });
        if (first == fixes.end() || first->t >= to) continue;
        const Watched::Place* heard = placeAt(w, first->t + 30.0);
        if (heard == nullptr) continue;
        // Behind then (after a pause, or slowed in a turn), it comes on at
        // the pace the route came (its ceiling at most, 5 kt at least).
        double cameKt = 5.0;
        for (double u = std::max(from - 120.0, 0.0); u < from; u += 1.0)
            cameKt = std::max(cameKt, std::min(truthAt(route.points(), u).groundSpeedKt, ceilingKt));
        const double catchUpS = std::min(metresBetween(heard->at, there) / (cameKt * kMetersPerNm / 3600.0), 200.0);
        const double judgedFrom = first->t + 30.0 + settleS + catchUpS;
        // It stands no longer than the last report before the move shows it
        // standing: when the move began between that one and the next, none
        // tells.
        double lastStandingT = from;
        for (const Fix& f : fixes)
            if (f.t <= to) lastStandingT = std::max(lastStandingT, f.t);
        const double judgedTo = to >= end ? 1e9 : lastStandingT + 30.0 - 5.0;
        const Watched::Place* p0 = placeAt(w, judgedFrom);
        if (p0 == nullptr || judgedTo <= judgedFrom) continue;
        const std::size_t k0 = static_cast<std::size_t>(p0 - w.path.data());
        std::size_t k1 = k0;
        while (k1 < w.path.size() && secondsOf(w.path[k1].tick) <= judgedTo) ++k1;
        // Driving onto a stand, or parked on it, the aircraft may stand as far
        // off as the stand is, when the stand lies within the program's wide
        // search of one of the stream's reports of the stop.
        std::optional<GeoPoint> lastStand;
        double lastStandReachM = reachM;
        const auto reachOf = [&](const Watched::Place& p) {
            if (!p.stand) return reachM;
            if (lastStand && metresBetween(*lastStand, *p.stand) < 0.1) return lastStandReachM;
            lastStand = p.stand;
            lastStandReachM = reachM;
            for (const Fix& f : fixes)
                if (f.t >= from && f.t < to && metresBetween(gf_samplePoint(f.sample), there) <= 30.0 &&
                    metresBetween(gf_samplePoint(f.sample), *p.stand) <= kParkWideSearchNm * kMetersPerNm + 0.5)
                    lastStandReachM = std::max(reachM, metresBetween(*p.stand, there) + kOntoStandM);
            return lastStandReachM;
        };
        double farthest = 0.0;
        std::string farWhen;
        for (std::size_t k = k0; k < k1; ++k) {
            const Watched::Place& p = w.path[k];
            if (inASilence(silences, secondsOf(p.tick) - 30.0)) continue;
            const double d = metresBetween(p.at, there);
            if (d > reachOf(p) && d > farthest) {
                farthest = d;
                farWhen = fmt::format("{:.0f} m from where its stream stands ({:.0f} to {:.0f} s) at {:.1f} s, {}{}",
                                      d, from, to, secondsOf(p.tick), gf_phaseName(p.phase),
                                      p.stand ? fmt::format(" onto a stand {:.0f} m off", metresBetween(*p.stand, there))
                                              : std::string());
            }
        }
        if (!farWhen.empty()) return farWhen;
        // The turning in any minute: the sum of each tick's turn, over a
        // window that slides along the ticks judged.
        double turned = 0.0, most = 0.0;
        std::string turnWhen;
        std::size_t tail = k0;
        for (std::size_t k = k0 + 1; k < k1; ++k) {
            const bool counts = w.path[k].tick == w.path[k - 1].tick + 1 &&
                                !inASilence(silences, secondsOf(w.path[k].tick) - 30.0) && w.path[k].phase != AcPhase::parking &&
                                w.path[k - 1].phase != AcPhase::parking;
            if (counts) turned += std::fabs(gf_normaliseRad(w.path[k].heading - w.path[k - 1].heading));
            while (w.path[k].tick - w.path[tail].tick > 6000) {
                ++tail;
                const bool dropped = w.path[tail].tick == w.path[tail - 1].tick + 1 &&
                                     !inASilence(silences, secondsOf(w.path[tail].tick) - 30.0) &&
                                     w.path[tail].phase != AcPhase::parking &&
                                     w.path[tail - 1].phase != AcPhase::parking;
                if (dropped) turned -= std::fabs(gf_normaliseRad(w.path[tail].heading - w.path[tail - 1].heading));
            }
            if (turned * kRadToDeg > most) {
                most = turned * kRadToDeg;
                turnWhen = fmt::format("turned {:.0f} deg in the minute to {:.1f} s while its stream stands ({:.0f} to "
                                       "{:.0f} s), {}",
                                       most, secondsOf(w.path[k].tick), from, to, gf_phaseName(w.path[k].phase));
            }
        }
        if (most > mostTurnDeg) return turnWhen;
    }
    return std::nullopt;
}

// Parked on the stand (within 2 m of it, in the parked phase) no later than
// `withinS` after the delayed stream ended; or on one of the `alike` stands,
// which the stream's reports showed as near.
inline Verdict parksOn(const Watched& w, const std::vector<Fix>& fixes, const GeoPoint& stand, double withinS,
                       const std::vector<GeoPoint>& alike = {}) {
    const double due = fixes.back().t + 30.0 + withinS;
    for (const Watched::Place& p : w.path) {
        if (secondsOf(p.tick) > due) break;
        if (p.phase != AcPhase::parked) continue;
        if (metresBetween(p.at, stand) <= 2.0) return std::nullopt;
        for (const GeoPoint& other : alike)
            if (metresBetween(p.at, other) <= 2.0) return std::nullopt;
    }
    const Watched::Place* then = placeAt(w, due);
    if (then == nullptr) return fmt::format("gone before {:.0f} s", due);
    return fmt::format("at {:.0f} s {}, {:.0f} m from the stand, heading {:.0f} deg", due, gf_phaseName(then->phase),
                       metresBetween(then->at, stand), then->heading * kRadToDeg);
}


// For a stream that starts standing: `metres` off where it stood within
// `withinS` of the delayed stream's first report `metres` or more off where
// the stream stood (a stray's or a jump's apart: a report of a move).
inline Verdict leavesInTime(const Watched& w, const Route& route, const std::vector<Fix>& fixes, double metres,
                            double withinS) {
    if (route.standing().empty() || route.standing().front().first > 1.0 || fixes.empty() || w.path.empty())
        return std::nullopt;
    // The first report from `from` on `metres` or more off `spot` (the route
    // then off where it was at `spotS`), no stray's or jump's.
    const auto firstOff = [&](std::vector<Fix>::const_iterator from, const GeoPoint& spot, double spotS) {
        const GeoPoint truthThere = gf_samplePoint(truthAt(route.points(), spotS));
        return std::find_if(from, fixes.end(), [&](const Fix& f) {
            const GeoPoint at = gf_samplePoint(f.sample);
            const GeoPoint truth = gf_samplePoint(truthAt(route.points(), f.t));
            return metresBetween(at, spot) >= metres && metresBetween(truth, truthThere) >= 3.0 &&
                   metresBetween(at, truth) <= 30.0;
        });
    };
    const GeoPoint stood = gf_samplePoint(fixes.front().sample);
    const auto off = firstOff(fixes.begin(), stood, 0.0);
    if (off == fixes.end()) return std::nullopt;
    auto leave = off;
    const GeoPoint start = w.path.front().at;
    // Created only after the delayed stream's last report where it stood
    // (the feed quiet from shortly after its start), where the stream was
    // by then: it never stood where the stream stood, and left with it. Or
    // parked then on a stand within the wide search of where the stream was
    // (it is created at a report shortly before that falls due): it leaves
    // when the stream leaves that spot.
    if (off != fixes.begin() && secondsOf(w.path.front().tick) > std::prev(off)->t + 30.0) {
        if (metresBetween(start, stood) >= metres) return std::nullopt;
        const auto shown = std::find_if(fixes.rbegin(), fixes.rend(), [&](const Fix& f) {
            return f.t + 30.0 <= secondsOf(w.path.front().tick) + 3.0;
        });
        const GeoPoint there = shown != fixes.rend() ? gf_samplePoint(shown->sample) : stood;
        if (metresBetween(there, stood) >= metres &&
            metresBetween(start, there) <= kParkWideSearchNm * kMetersPerNm + 0.5) {
            leave = firstOff(shown.base(), there, shown->t);
            if (leave == fixes.end()) return std::nullopt;
        }
    }
    const double due = leave->t + 30.0 + withinS;
    for (const Watched::Place& p : w.path) {
        if (secondsOf(p.tick) > due + 0.01) break;
        if (metresBetween(p.at, start) >= metres) return std::nullopt;
    }
    const Watched::Place* then = placeAt(w, due);
    return fmt::format("{:.0f} m off where it stood at {:.1f} s, its delayed stream {:.0f} m off at {:.1f} s",
                       then == nullptr ? 0.0 : metresBetween(then->at, start), due, metres, leave->t + 30.0);
}

}  // namespace ground_test::legacy
