// The route as the real aircraft went along it, every half second: where it
// was, whether it moved and which way, where its nose pointed (its tail
// leading on a push-back or a tow). The whole-run judges compare what a
// user sees of the simulated aircraft with this, never with the program's
// own idea of what it was doing.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ground_runs.h"

namespace ground_test {

// Metres north and east of stand S1, flat: near enough over the apron, and
// cheap enough to compare every tick with every place of a minute.
struct Flat {
    double northM = 0.0, eastM = 0.0;
};
inline Flat flat(const GeoPoint& at) {
    return {(at.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
            gf_lonDifference(engine_test::kFieldLon, at.lon) * gf_metresPerDegreeLon(engine_test::kFieldLat)};
}
inline double flatMetres(const Flat& a, const Flat& b) { return std::hypot(a.northM - b.northM, a.eastM - b.eastM); }

struct TruthPlace {
    double t = 0.0;
    GeoPoint at;
    Flat flatAt;
    bool onGround = true;
    double heightFt = 0.0;  // above the field
    double kt = 0.0;
    bool moving = false;
    double wayRad = 0.0;     // the way it moves (moving only)
    double facingRad = 0.0;  // the way its nose points
    bool tailFirst = false;  // moving with its tail ahead
    // How far the facing swings within 10 s either side: the least and the
    // most, from the facing here (the nose comes round through these).
    double swingLowRad = 0.0, swingHighRad = 0.0;
};

class Truth {
public:
    static constexpr double kStepS = 0.5;

    explicit Truth(const Route& route) {
        const std::vector<Waypoint>& points = route.points();
        const double end = points.back().t;
        std::optional<double> lastFacing;
        for (double t = 0.0; t <= end + 1e-9; t += kStepS) {
            const PosSample s = truthAt(points, t);
            TruthPlace p;
            p.t = t;
            p.at = gf_samplePoint(s);
            p.flatAt = flat(p.at);
            p.onGround = s.airborne == 0;
            p.heightFt = s.airborne != 0 ? s.altitudeFt - kFieldElevationFt : 0.0;
            p.kt = s.groundSpeedKt;
            const GeoPoint ahead = gf_samplePoint(truthAt(points, std::min(t + 0.25, end)));
            const GeoPoint behind = gf_samplePoint(truthAt(points, std::max(t - 0.25, 0.0)));
            p.moving = p.kt >= 0.3 && (metresBetween(p.at, ahead) > 1e-4 || metresBetween(behind, p.at) > 1e-4);
            if (p.moving)
                p.wayRad = metresBetween(p.at, ahead) > 1e-4 ? gf_bearingRad(p.at, ahead) : gf_bearingRad(behind, p.at);
            if (s.trueHeading)
                p.facingRad = *s.trueHeading;
            else if (p.moving)
                p.facingRad = p.wayRad;
            else if (lastFacing)
                p.facingRad = *lastFacing;
            if (s.trueHeading || p.moving || lastFacing) lastFacing = p.facingRad;
            p.tailFirst = p.moving && std::fabs(gf_normaliseRad(p.wayRad - p.facingRad)) > kPi / 2.0;
            places_.push_back(p);
        }
        // A standing start with no heading faces the way it first moves.
        const auto firstFacing = std::find_if(places_.begin(), places_.end(), [](const TruthPlace& p) {
            return p.moving;
        });
        if (firstFacing != places_.end())
            for (auto p = places_.begin(); p != firstFacing && !p->moving; ++p)
                if (!truthAt(points, p->t).trueHeading) p->facingRad = firstFacing->facingRad;
        const auto reach = static_cast<std::ptrdiff_t>(10.0 / kStepS);
        for (std::size_t k = 0; k < places_.size(); ++k) {
            TruthPlace& p = places_[k];
            const std::size_t from = k >= static_cast<std::size_t>(reach) ? k - reach : 0;
            const std::size_t to = std::min(places_.size() - 1, k + reach);
            for (std::size_t j = from; j <= to; ++j) {
                const double d = gf_normaliseRad(places_[j].facingRad - p.facingRad);
                p.swingLowRad = std::min(p.swingLowRad, d);
                p.swingHighRad = std::max(p.swingHighRad, d);
            }
        }
    }

    const std::vector<TruthPlace>& places() const { return places_; }
    // The place at a time (the nearest half second, within the route).
    const TruthPlace& at(double t) const {
        const auto k = static_cast<std::ptrdiff_t>(std::lround(t / kStepS));
        return places_[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, places_.size() - 1))];
    }
    // The index range of the places from one time to another.
    std::pair<std::size_t, std::size_t> span(double from, double to) const {
        const auto index = [&](double t) {
            return static_cast<std::size_t>(
                std::clamp<std::ptrdiff_t>(std::lround(t / kStepS), 0, static_cast<std::ptrdiff_t>(places_.size()) - 1));
        };
        return {index(from), index(to)};
    }

    // How far (radians) the nose (`headingRad`) points beyond the ways the
    // truth's nose did at a place near `at`, give or take `toleranceRad`
    // (0: within): the places of the time window lying no more than
    // `slackM` farther off than the nearest, and the facings each swung
    // through within 10 s. None when no place of the window on the ground
    // lies within `nearM`.
    std::optional<double> facingBeyond(const GeoPoint& at, double headingRad, double fromS, double toS, double nearM,
                                       double slackM, double toleranceRad) const {
        const auto [from, to] = span(fromS, toS);
        const Flat here = flat(at);
        double nearest = 1e12;
        for (std::size_t k = from; k <= to; ++k)
            if (places_[k].onGround) nearest = std::min(nearest, flatMetres(here, places_[k].flatAt));
        if (nearest > nearM) return std::nullopt;
        double least = kPi;
        for (std::size_t k = from; k <= to; ++k) {
            const TruthPlace& p = places_[k];
            if (!p.onGround || flatMetres(here, p.flatAt) > nearest + slackM) continue;
            const double off = gf_normaliseRad(headingRad - p.facingRad);
            for (const double o : {off, off - 2.0 * kPi, off + 2.0 * kPi}) {
                const double low = p.swingLowRad - toleranceRad, high = p.swingHighRad + toleranceRad;
                least = std::min(least, o < low ? low - o : o > high ? o - high : 0.0);
            }
        }
        return least;
    }

    // Whether the truth moves tail first within `nearM` of the point in
    // the time window.
    bool tailFirstNear(const GeoPoint& at, double fromS, double toS, double nearM) const {
        const auto [from, to] = span(fromS, toS);
        const Flat here = flat(at);
        for (std::size_t k = from; k <= to; ++k)
            if (places_[k].tailFirst && flatMetres(here, places_[k].flatAt) <= nearM) return true;
        return false;
    }

private:
    std::vector<TruthPlace> places_;
};

}  // namespace ground_test
