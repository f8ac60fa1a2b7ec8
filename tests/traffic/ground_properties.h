// The properties every ground movement keeps, whatever its route and its
// feed, judged from outside: from the route's truth (ground_truth.h) and
// what a user sees of the aircraft (its objects, position, heading,
// altitude, on the ground or not), never from the program's own phases or
// flags. Each judge gives what it saw when broken (the worst value and
// when), nothing when kept.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ground_runs.h"
#include "ground_truth.h"

namespace ground_test {

// The judges of a whole run against properties every ground movement keeps,
// whatever its route and feed: each gives what it saw when broken (the
// worst value and when), nothing when kept.
using Verdict = std::optional<std::string>;

// One object for the aircraft over the whole run: created once, never
// removed and created again; none at all only where `noneDue` (a stream
// that never showed it long enough to be created, see createdInTime).
inline Verdict oneObject(const Watched& w, bool noneDue = false) {
    if (w.creations == 1 && w.objects.size() == 1) return std::nullopt;
    if (noneDue && w.creations == 0 && w.objects.empty()) return std::nullopt;
    return fmt::format("{} creations, {} objects", w.creations, w.objects.size());
}

// Whether the route rolls on the runway faster than `kt` within `slackS`
// seconds of the time (s): a take-off or landing roll, not a taxi; or
// passes low over it that fast (a go-around a few feet up, which the
// simulator may well set down).
inline bool routeRollsNear(const Route& route, double t, double kt, double slackS) {
    for (double u = std::max(t - slackS, 0.0); u <= std::min(t + slackS, route.points().back().t); u += 1.0) {
        const PosSample s = truthAt(route.points(), u);
        const bool low = s.airborne == 0 || s.altitudeFt - kFieldElevationFt <= 50.0;
        if (low && s.groundSpeedKt > kt && onTheRunway(gf_samplePoint(s))) return true;
    }
    return false;
}

// Off the runway's take-off and landing rolls, never faster over half a
// second than `ceilingKt`. A roll is the truth's: the aircraft on the
// runway while the delayed route rolls on it within a minute (it lags or
// leads the delayed stream a little there).
inline Verdict taxiPace(const Watched& w, const Route& route, double ceilingKt) {
    constexpr std::size_t kWindow = 50;
    double fastest = 0.0;
    std::string when;
    for (std::size_t k = kWindow; k < w.path.size(); ++k) {
        const Watched::Place& from = w.path[k - kWindow];
        const Watched::Place& to = w.path[k];
        if (to.tick - from.tick != static_cast<std::int32_t>(kWindow)) continue;
        const double kt = metresBetween(from.at, to.at) / kMetersPerNm * 3600.0 / (kWindow / 100.0);
        if (kt <= ceilingKt || kt <= fastest) continue;
        bool onGround = true, runway = false;
        for (std::size_t j = k - kWindow; j <= k; ++j) {
            onGround = onGround && w.path[j].onGround;
            runway = runway || onTheRunway(w.path[j].at);
        }
        if (!onGround) continue;
        const double delayed = secondsOf(to.tick) - 30.0;
        if (runway && routeRollsNear(route, delayed, ceilingKt, 60.0)) continue;
        fastest = kt;
        when = fmt::format("{:.0f} kt at {:.1f} s, {}", kt, secondsOf(to.tick), gf_phaseName(to.phase));
    }
    if (fastest == 0.0) return std::nullopt;
    return when;
}

// After a stream that ended on the ground the aircraft stays there: never
// higher above the field than `mostFt` once the delayed stream has ended.
inline Verdict staysDown(const Watched& w, const std::vector<Fix>& fixes, double mostFt) {
    const double highest = heightAfterTheStream(w, fixes);
    if (highest <= mostFt) return std::nullopt;
    for (const Watched::Place& p : w.path)
        if (p.altitudeFt - kFieldElevationFt >= highest - 0.01 && secondsOf(p.tick) >= fixes.back().t + 30.0)
            return fmt::format("{:.0f} ft at {:.1f} s, {}", highest, secondsOf(p.tick), gf_phaseName(p.phase));
    return fmt::format("{:.0f} ft", highest);
}

// Whether the time (s, the delayed stream's) lies within a silence of the
// feed (a pause, or a stretch of jumping reports that tell as little) or
// the 30 s after it, which no property holds the aircraft to its truth in.
inline bool inASilence(const std::vector<std::pair<double, double>>& silences, double t) {
    return std::any_of(silences.begin(), silences.end(),
                       [&](const auto& s) { return t >= s.first && t < s.first + s.second + 30.0; });
}

// The nose along the way, judged twice over, tick by tick on the ground:
// - where the aircraft moves (0.25 m or more in a second, creeping
//   included), the way it moves lies within `ownMostDeg` of its nose, or
//   of its tail where the truth near there moves tail first (a push-back,
//   a tow); rotorcraft apart, which may drift sideways;
// - whenever the delayed truth moves, the nose lies within `truthMostDeg`
//   of the way the truth's nose pointed near there (see Truth::facesAsNear:
//   the truth's places of a window around the delayed time, the nearest and
//   those a little farther, and the turn each was in);
// outside the feed's silences and the 30 s after each, where the aircraft
// makes up a way nobody heard.
inline constexpr double kTruthBeforeS = 90.0;  // how far back the aircraft may lag the delayed truth
inline constexpr double kTruthAfterS = 30.0;   // and ahead of it
inline Verdict noseAlong(const Watched& w, const Truth& truth, bool judgeOwnWay, double ownMostDeg,
                         double truthMostDeg, const std::vector<std::pair<double, double>>& silences = {}) {
    double worstOwn = 0.0;
    std::string own;
    std::optional<std::string> againstTruth;
    double worstBeyond = 0.0, againstS = 0.0;
    for (std::size_t k = 100; k < w.path.size(); k += 5) {
        const Watched::Place& p = w.path[k];
        const Watched::Place& second = w.path[k - 100];
        const Watched::Place& mid = w.path[k - 50];
        if (p.tick != second.tick + 100 || !p.onGround || !second.onGround || !mid.onGround) continue;
        const double delayed = secondsOf(p.tick) - 30.0;
        if (inASilence(silences, delayed)) continue;
        const double from = delayed - kTruthBeforeS, to = delayed + kTruthAfterS;
        const double metres = metresBetween(second.at, p.at);
        if (judgeOwnWay && metres >= 0.25) {
            const bool tailFirst = truth.tailFirstNear(mid.at, from, to, 30.0);
            const double way = gf_bearingRad(second.at, p.at);
            double off = std::fabs(gf_normaliseRad(way - mid.heading)) * kRadToDeg;
            if (tailFirst) off = std::min(off, 180.0 - off);
            if (off > ownMostDeg && off > worstOwn) {
                worstOwn = off;
                own = fmt::format("moving {:.0f} deg off its {} at {:.2f} s ({:.1f} kt), {}", off,
                                  tailFirst ? "nose or tail" : "nose", secondsOf(mid.tick),
                                  metres / kMetersPerNm * 3600.0, gf_phaseName(mid.phase));
            }
        }
        const TruthPlace& now = truth.at(delayed);
        if (!now.onGround || !now.moving || delayed < 0.0 || delayed > truth.places().back().t) continue;
        const std::optional<double> beyond =
            truth.facingBeyond(p.at, p.heading, from, to, 50.0, 15.0, truthMostDeg * kDegToRad);
        if (!beyond || *beyond <= 0.0) continue;
        againstS += 0.05;
        if (*beyond > worstBeyond) {
            worstBeyond = *beyond;
            againstTruth = fmt::format("heading {:.0f} deg, {:.0f} deg beyond its truth's nose, at {:.2f} s, {}, the "
                                       "truth's nose {:.0f} deg at {:.1f} kt",
                                       gf_wrapHeading(p.heading) * kRadToDeg, *beyond * kRadToDeg, secondsOf(p.tick),
                                       gf_phaseName(p.phase), gf_wrapHeading(now.facingRad) * kRadToDeg, now.kt);
        }
    }
    if (againstTruth) *againstTruth += fmt::format(" ({:.1f} s in all)", againstS);
    if (againstTruth) return *againstTruth;
    if (worstOwn > 0.0) return own;
    return std::nullopt;
}

// While the stream stands (each stop of the route that the feed reports),
// the aircraft stays within `standingReachM` of where it stands (after its
// push-back, whose length and turn are the program's own, within
// `pushedReachM` of it) and turns no more than `mostTurnDeg` in any minute.
// It is judged from `settleS` after the delayed stream's first report there
// (not one of a stray or a jump), plus the time the aircraft then still
// needs to get there, up to 5 s before the delayed stream moves off.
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
        const double judgedTo = to >= end ? 1e9 : to + 30.0 - 5.0;
        const Watched::Place* p0 = placeAt(w, judgedFrom);
        if (p0 == nullptr || judgedTo <= judgedFrom) continue;
        const std::size_t k0 = static_cast<std::size_t>(p0 - w.path.data());
        std::size_t k1 = k0;
        while (k1 < w.path.size() && secondsOf(w.path[k1].tick) <= judgedTo) ++k1;
        double farthest = 0.0;
        std::string farWhen;
        for (std::size_t k = k0; k < k1; ++k) {
            const Watched::Place& p = w.path[k];
            if (inASilence(silences, secondsOf(p.tick) - 30.0)) continue;
            const double d = metresBetween(p.at, there);
            if (d > reachM && d > farthest) {
                farthest = d;
                farWhen = fmt::format("{:.0f} m from where its stream stands ({:.0f} to {:.0f} s) at {:.1f} s, {}", d,
                                      from, to, secondsOf(p.tick), gf_phaseName(p.phase));
            }
        }
        if (!farWhen.empty()) return farWhen;
        // The turning in any minute: the sum of each tick's turn, over a
        // window that slides along the ticks judged.
        double turned = 0.0, most = 0.0;
        std::string turnWhen;
        std::size_t tail = k0;
        const auto turnOf = [&](std::size_t k) {
            return w.path[k].tick == w.path[k - 1].tick + 1 && !inASilence(silences, secondsOf(w.path[k].tick) - 30.0)
                       ? std::fabs(gf_normaliseRad(w.path[k].heading - w.path[k - 1].heading))
                       : 0.0;
        };
        for (std::size_t k = k0 + 1; k < k1; ++k) {
            turned += turnOf(k);
            while (w.path[k].tick - w.path[tail].tick > 6000) turned -= turnOf(++tail);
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

// Parked on the stand no later than `withinS` after the delayed stream
// ended: on its point (within 2 m) with its nose round onto the stand's
// heading (within 10 degrees).
inline Verdict parksOn(const Watched& w, const std::vector<Fix>& fixes, const GeoPoint& stand, double standHeadingRad,
                       double withinS) {
    const double due = fixes.back().t + 30.0 + withinS;
    for (const Watched::Place& p : w.path) {
        if (secondsOf(p.tick) > due) break;
        if (p.onGround && metresBetween(p.at, stand) <= 2.0 &&
            std::fabs(gf_normaliseRad(p.heading - standHeadingRad)) <= 10.0 * kDegToRad)
            return std::nullopt;
    }
    const Watched::Place* then = placeAt(w, due);
    if (then == nullptr) return fmt::format("gone before {:.0f} s", due);
    return fmt::format("at {:.0f} s {}, {:.0f} m from the stand, heading {:.0f} deg", due, gf_phaseName(then->phase),
                       metresBetween(then->at, stand), then->heading * kRadToDeg);
}

// No circle driven on the ground where the route goes straight: the
// heading never comes round by `circleDeg` (one way) within five minutes
// while the delayed route, a half minute either side, turns less than
// `straightDeg`.
inline Verdict noCircle(const Watched& w, const Route& route, double circleDeg, double straightDeg) {
    // The route's turning, second by second, summed.
    const double end = route.points().back().t;
    std::vector<double> routeTurned{0.0};
    std::optional<double> lastTrack;
    for (double t = 0.0; t < end; t += 1.0) {
        const GeoPoint a = gf_samplePoint(truthAt(route.points(), t));
        const GeoPoint b = gf_samplePoint(truthAt(route.points(), std::min(t + 1.0, end)));
        double step = 0.0;
        if (metresBetween(a, b) > 0.3) {
            const double track = gf_bearingRad(a, b);
            if (lastTrack) step = std::fabs(gf_normaliseRad(track - *lastTrack)) * kRadToDeg;
            lastTrack = track;
        }
        routeTurned.push_back(routeTurned.back() + step);
    }
    const auto turnedBy = [&](double t) {
        const auto k = static_cast<std::size_t>(std::clamp(t, 0.0, static_cast<double>(routeTurned.size() - 1)));
        return routeTurned[k];
    };
    // Every half second on the ground: the time and the heading, unwound.
    struct Sample {
        double t, heading;
    };
    std::vector<std::vector<Sample>> stretches;
    const Watched::Place* before = nullptr;
    for (const Watched::Place& p : w.path) {
        if (p.tick % 50 != 0) continue;
        if (!p.onGround) {
            before = nullptr;
            continue;
        }
        if (before == nullptr || p.tick != before->tick + 50) {
            stretches.push_back({{secondsOf(p.tick), p.heading}});
        } else {
            stretches.back().push_back(
                {secondsOf(p.tick), stretches.back().back().heading + gf_normaliseRad(p.heading - before->heading)});
        }
        before = &p;
    }
    for (const std::vector<Sample>& s : stretches) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            for (std::size_t j = i + 1; j < s.size() && s[j].t - s[i].t <= 300.0; ++j) {
                const double came = std::fabs(s[j].heading - s[i].heading) * kRadToDeg;
                if (came < circleDeg) continue;
                const double routeTurn = turnedBy(s[j].t - 30.0 + 30.0) - turnedBy(s[i].t - 30.0 - 30.0);
                if (routeTurn < straightDeg)
                    return fmt::format("came round {:.0f} deg from {:.1f} to {:.1f} s, the route {:.0f} deg", came,
                                       s[i].t, s[j].t, routeTurn);
            }
        }
    }
    return std::nullopt;
}

// When the aircraft is due to be created: by the time the delayed stream
// has shown it for `withinS` (none where it never does). The time between
// its reports counts where they come within 20 s of each other (a pause of
// the feed shows nothing, one at the stream's start included). Reports flagged airborne at the field's height
// before the first one on the ground are not the aircraft's to be shown
// by: admission takes no new aircraft from them (the feed's reader makes
// most of them reports on the ground).
inline std::optional<double> creationDueS(const std::vector<Fix>& fixes, double withinS) {
    const auto flaggedAtTheField = [](const Fix& f) {
        return f.sample.airborne != 0 && std::fabs(f.sample.altitudeFt - kFieldElevationFt) <= 108.0;
    };
    auto from = fixes.begin();
    while (from != fixes.end() && flaggedAtTheField(*from)) ++from;
    if (from == fixes.end()) return std::nullopt;
    // (Nor is such a report the first after a pause of the feed, where the
    // one lone report before the pause left no aircraft to take it.)
    double shownS = 0.0;
    std::optional<double> shownLongEnough;
    for (auto f = std::next(from); f != fixes.end() && !shownLongEnough; ++f) {
        const double gap = f->t - std::prev(f)->t;
        if (gap > 20.0) continue;
        const auto before = std::prev(f);
        if (shownS == 0.0 && before != from && before->t - std::prev(before)->t > 20.0 && flaggedAtTheField(*before))
            continue;
        if (shownS + gap >= withinS) shownLongEnough = std::prev(f)->t + (withinS - shownS) + 30.0;
        shownS += gap;
    }
    return shownLongEnough;  // none: a stream that never showed it that long
}

// Created by then.
inline Verdict createdInTime(const Watched& w, const std::vector<Fix>& fixes, double withinS) {
    const std::optional<double> dueS = creationDueS(fixes, withinS);
    if (!dueS) return std::nullopt;
    const double due = *dueS;
    if (w.path.empty()) return fmt::format("never created (due by {:.1f} s)", due);
    if (secondsOf(w.path.front().tick) <= due + 0.01) return std::nullopt;
    return fmt::format("created at {:.1f} s, due by {:.1f} s", secondsOf(w.path.front().tick), due);
}

// Never farther than `mostM` from where it was first seen active.
inline Verdict staysWithin(const Watched& w, double mostM) {
    if (w.path.empty()) return std::nullopt;
    for (const Watched::Place& p : w.path)
        if (metresBetween(p.at, w.path.front().at) > mostM)
            return fmt::format("{:.0f} m from where it was created at {:.1f} s, {}", metresBetween(p.at, w.path.front().at),
                               secondsOf(p.tick), gf_phaseName(p.phase));
    return std::nullopt;
}

// When the route leaves the ground after a stretch on it, climbing 30 ft
// or more (a helicopter hover-taxiing a few feet up moves on the ground as
// far as the program goes): none when it never does.
inline std::optional<double> routeLiftOffS(const Route& route) {
    bool onGround = false;
    for (double t = 0.0; t <= route.points().back().t; t += 0.1) {
        const PosSample s = truthAt(route.points(), t);
        if (s.airborne == 0) onGround = true;
        if (onGround && s.airborne != 0 && s.altitudeFt >= kFieldElevationFt + 30.0) return t;
    }
    return std::nullopt;
}

// Off the ground (after it was on it) within `withinS` of the delayed
// stream's first report after the route lifted off, helicopters too. Where
// a pause of the feed hid the taxi onto the runway (the truth off it at the
// last report before the pause, on it or up at the first after), the
// aircraft learns of the run only when the feed resumes: it may be later by
// the time its taxi from where it then was to the runway takes at `taxiKt`
// (0: a helicopter, which lifts off where it stands), and by a heavy's
// take-off roll of its own from there. One first created in the air is off
// the ground as soon as that, where it was created once its delayed stream
// was up.
inline constexpr double kHiddenRollS = 45.0;
inline Verdict liftsOffInTime(const Watched& w, const Route& route, const std::vector<Fix>& fixes, double withinS,
                              double taxiKt = 0.0) {
    const std::optional<double> lift = routeLiftOffS(route);
    if (!lift) return std::nullopt;
    const auto first = std::find_if(fixes.begin(), fixes.end(), [&](const Fix& f) { return f.t >= *lift; });
    if (first == fixes.end()) return std::nullopt;
    double hiddenTaxiS = 0.0;
    for (auto it = fixes.begin(); taxiKt > 0.0 && it != first; ++it) {
        const auto after = std::next(it);
        const PosSample before = truthAt(route.points(), it->t);
        const PosSample resumed = truthAt(route.points(), after->t);
        const bool hidTheTaxi = after->t - it->t >= 20.0 && before.airborne == 0 &&
                                !onTheRunway(gf_samplePoint(before)) &&
                                (resumed.airborne != 0 || onTheRunway(gf_samplePoint(resumed)));
        if (!hidTheTaxi) continue;
        if (const Watched::Place* then = placeAt(w, after->t + 30.0))
            hiddenTaxiS = metresOffTheRunway(then->at) / (taxiKt * kMetersPerNm / 3600.0) + kHiddenRollS;
    }
    const double due = first->t + 30.0 + withinS + hiddenTaxiS;
    bool wasOnGround = false;
    for (const Watched::Place& p : w.path) {
        if (p.onGround) {
            wasOnGround = true;
            continue;
        }
        const bool createdUp = &p == &w.path.front() && secondsOf(p.tick) >= first->t + 30.0 - 0.5;
        if (wasOnGround || createdUp) {
            if (secondsOf(p.tick) <= due + 0.01) return std::nullopt;
            return fmt::format("off the ground at {:.1f} s, its delayed stream at {:.1f} s", secondsOf(p.tick),
                               first->t + 30.0);
        }
    }
    const Watched::Place* then = placeAt(w, due);
    return fmt::format("never off the ground, its delayed stream at {:.1f} s{}", first->t + 30.0,
                       then == nullptr ? " (gone by then)"
                                       : fmt::format(" ({} then, {})", gf_phaseName(then->phase),
                                                     then->onGround ? "on the ground" : "never on it"));
}

// For a stream that starts standing: `metres` off where it stood within
// `withinS` of the delayed stream's first report `metres` or more off the
// spot the truth stood on (a stray's or a jump's apart: a report of a
// move).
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
    const GeoPoint stood = gf_samplePoint(truthAt(route.points(), 0.0));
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

// Outside the pauses of the feed and the 30 s after each, on the ground
// (the aircraft's or the delayed route's, or the route low and slow, a
// helicopter air-taxiing), never farther than `mostM` from the delayed
// route (`rollM` on the route's own runway rolls) for more than `longestS`
// in a row. After a pause it may have fallen far behind a stream that moved
// unheard: it is judged again once it is close, or once it no longer makes
// up the way at its ceiling.
inline Verdict keepsUp(const Watched& w, const Route& route, const std::vector<Fix>& fixes,
                       const std::vector<std::pair<double, double>>& pauses, double ceilingKt, double mostM,
                       double rollM, double longestS, bool rotorcraft = false) {
    if (fixes.empty()) return std::nullopt;
    const double first = fixes.front().t, last = fixes.back().t;
    double beyondSince = -1.0;  // since when it lies beyond (none: -1)
    double farthest = 0.0;
    bool makingUp = false;  // behind after a pause
    for (std::size_t k = 0; k < w.path.size(); ++k) {
        const Watched::Place& p = w.path[k];
        if (p.tick % 10 != 0) continue;
        const double now = secondsOf(p.tick);
        const double delayed = now - 30.0;
        const bool inAPause = std::any_of(pauses.begin(), pauses.end(), [&](const auto& pause) {
            return delayed >= pause.first && delayed < pause.first + pause.second + 30.0;
        });
        const PosSample truth = truthAt(route.points(), delayed);
        const double heightFt = truth.airborne != 0 ? truth.altitudeFt - kFieldElevationFt : 0.0;
        // A runway roll: a fixed-wing aircraft's take-off or landing roll,
        // from its last low feet in the air to its first.
        const bool roll = !rotorcraft && truth.groundSpeedKt >= 40.0 && heightFt <= 500.0 &&
                          onTheRunway(gf_samplePoint(truth));
        const bool lowAndSlow = heightFt < 100.0 && truth.groundSpeedKt < 60.0;
        const double d = metresBetween(p.at, gf_samplePoint(truth));
        const bool close = d <= (roll ? rollM : mostM);
        // (Making the way up ends once it is as close as a taxi keeps: near
        // enough for a roll, it may still be closing in on a stream that
        // slows to a taxi, a rejected take-off's.)
        makingUp = inAPause || (makingUp && d > mostM);
        const Watched::Place* before = k >= 100 && w.path[k - 100].tick == p.tick - 100 ? &w.path[k - 100] : nullptr;
        const double kt = before == nullptr ? 0.0 : metresBetween(before->at, p.at) / kMetersPerNm * 3600.0;
        // Making up the way: closing in on the delayed route, 1 m/s or more
        // over the last 5 s (it slows in the turns), or at its ceiling.
        const Watched::Place* earlier = k >= 500 && w.path[k - 500].tick == p.tick - 500 ? &w.path[k - 500] : nullptr;
        const bool closingIn =
            earlier != nullptr &&
            d < metresBetween(earlier->at, gf_samplePoint(truthAt(route.points(), delayed - 5.0))) - 5.0;
        const bool excused = delayed < first || delayed > last || inAPause ||
                             (makingUp && (closingIn || kt >= 0.9 * ceilingKt));
        const bool judged = !excused && (truth.airborne == 0 || p.onGround || lowAndSlow);
        if (!judged || close) {
            beyondSince = -1.0;
            farthest = 0.0;
            continue;
        }
        if (beyondSince < 0.0) beyondSince = now;
        farthest = std::max(farthest, d);
        if (now - beyondSince > longestS) {
            return fmt::format("{:.0f} m from its delayed route from {:.1f} to {:.1f} s, {} at {:.0f} kt, the route at "
                               "{:.0f} kt",
                               farthest, beyondSince, now, gf_phaseName(p.phase), kt, truth.groundSpeedKt);
        }
    }
    return std::nullopt;
}


}  // namespace ground_test
