// The whole ground movements the randomised test draws from a seed: the
// movement, where its stream starts and ends, the aircraft's category, the
// faults of the feed that reports it, where the user is and how late the
// program hears each report. Each seed draws its case as it always did;
// kinds added later come as a second case of the seed, drawn from a
// generator of their own, so that no earlier case changes or goes.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ground_routes.h"

namespace ground_draws {

using engine_test::FeedFaults;
using engine_test::FeedRandom;
using engine_test::kFieldElevationFt;
using ground_test::Performance;
using ground_test::pointAt;
using ground_test::Route;
using ground_test::StandStop;

constexpr double kGoodReportsS = 30.0;  // good reports before and after a stray or jumps

// Whether the cases are drawn and judged in full: with the added cases,
// users far off, reports heard late, and every property judged from
// outside. CI leaves this off until every case it runs keeps them all
// (VLNT_GROUND_STRICT=1, as scripts/ground-seeds.sh runs by default).
inline bool strict() {
    const char* on = std::getenv("VLNT_GROUND_STRICT");
    return on != nullptr && std::string(on) != "0";
}

enum class Movement { arrival, departure, taxiThrough, tow, helicopter, rejectedTakeOff, backtrack, goAround };

struct AircraftType {
    const char* code;
    SizeCategory category;
    double halfSpanM;
    const char* categoryName;
    double taxiCeilingKt;  // how fast it taxis at most (off the runway's rolls)
};
constexpr AircraftType kTypes[] = {
    {"C172", SizeCategory::Light, 5.5, "Light", 20.0},      {"PA28", SizeCategory::Light, 5.4, "Light", 20.0},
    {"C56X", SizeCategory::Buzjets, 7.95, "Buzjets", 30.0}, {"B738", SizeCategory::Large, 17.9, "Large", 30.0},
    {"A320", SizeCategory::Large, 17.9, "Large", 30.0},     {"B744", SizeCategory::Heavy, 32.2, "Heavy", 30.0},
};
constexpr AircraftType kHelicopter{"EC35", SizeCategory::Rotorcraft, 5.1, "Rotorcraft", 40.0};

struct Case {
    std::uint64_t seed = 0;
    Movement movement = Movement::arrival;
    AircraftType type = kTypes[0];
    Route route{0, 0, std::nullopt, 0};
    std::string what;   // the movement and its route
    std::string feed;   // the feed's faults
    FeedFaults faults;
    GeoPoint gridOrigin;
    std::optional<int> endStand;  // a free stand within 30 m of where the stream ends, that fits
    // When the stream stands after its push-back (the program pushes its own
    // length, two and a half stand radii, and turns by its half span).
    std::optional<double> pushedStandS;
    // Another aircraft standing beside the way, whose reports dwell at a few
    // spots in turn (the first beside the way where the stream pauses),
    // jumping between them, without speed fields.
    struct Dweller {
        std::vector<GeoPoint> spots;
        double fromS = 0.0, toS = 0.0;
    };
    std::optional<Dweller> dweller;
    bool startsOnAStand = false;  // the stream starts standing exactly on a stand
    std::string tag;  // "a" for the seed's added case
    // Where the user is: high over the field within the range, or far off
    // outside it.
    bool farUser = false;
    // Each report is heard up to this late (s), falling due 30 s after its
    // time all the same, as a record that waited on the adding stack; 0:
    // each as it comes.
    double hearingLagS = 0.0;
};

// Draws from the seed's generator.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : random_(seed * 0x2545F4914F6CDD1DULL + 0x632BE59BD9B4E019ULL) {}
    double in(double low, double high) { return random_.uniform(low, high); }
    bool chance(double share) { return random_.chance(share); }
    int pick(int count) { return std::min(static_cast<int>(random_.uniform(0.0, count)), count - 1); }
    int sign() { return chance(0.5) ? 1 : -1; }

private:
    FeedRandom random_;
};

inline std::string standName(int id) { return (id == 9 ? "C" : "S") + std::to_string(id); }

// A stop by a stand: on it, or 3 to 30 m off it on its south side.
inline StandStop drawStop(Draw& d, int standId, bool onIt, std::string& what) {
    StandStop stop{standId};
    if (onIt) {
        what += fmt::format("on {}", standName(standId));
        return stop;
    }
    const double metres = d.chance(0.5) ? d.in(15.0, 30.0) : d.in(3.0, 15.0);
    const double bearing = d.in(100.0, 260.0);
    stop.northM = metres * std::cos(bearing * kDegToRad);
    stop.eastM = metres * std::sin(bearing * kDegToRad);
    stop.approachDeg = d.in(-40.0, 40.0);
    what += fmt::format("{:.0f} m off {} (bearing {:.0f}, coming in {:.0f} deg off its axis)", metres,
                        standName(standId), bearing, stop.approachDeg);
    return stop;
}

inline int drawStand(Draw& d, const AircraftType& type) {
    if (type.category == SizeCategory::Heavy && d.chance(0.6)) return 9;
    return 1 + d.pick(9);
}

inline double standRadiusM(int standId) { return standId == 9 ? 35.0 : ground_test::kStandRadiusM; }

// Whether the stand takes the aircraft: big enough (the tolerance of the
// stand search allowed), and no helicopter stand on this apron.
inline bool fits(const AircraftType& type, int standId) {
    return type.category != SizeCategory::Rotorcraft && type.halfSpanM - 1.8 <= standRadiusM(standId);
}

// The end of a stream on the taxiway heading `dir` from where the route is:
// standing there for a while or still moving when the stream ends.
inline void endOnTaxiway(Draw& d, Route& route, int dir, double kt, std::string& what, double standingShare = 0.5) {
    const bool standing = d.chance(standingShare);
    const double east = route.points().back().eastM + dir * (standing ? d.in(200.0, 700.0) : d.in(50.0, 400.0));
    ground_test::taxiTo(route, east, kt);
    if (standing) {
        const double s = d.in(60.0, 300.0);
        route.stand(s);
        what += fmt::format("standing on the taxiway {:.0f} s", s);
    } else {
        what += fmt::format("still taxiing at {:.0f} kt on the taxiway", kt);
    }
}

// The end of a stream by a stand, from the taxiway (or a lane) heading
// `dir`: onto a stand that lies ahead at least 120 m, on it or beside it,
// standing there a while; on the taxiway when none lies ahead.
inline void endByStand(Draw& d, Case& c, int dir, double kt, bool onIt, std::string& what) {
    const double here = c.route.points().back().eastM;
    std::vector<int> ahead;
    for (int id = 1; id <= 9; ++id)
        if (dir * (ground_test::standEastM(id) - here) >= 120.0) ahead.push_back(id);
    if (ahead.empty()) return endOnTaxiway(d, c.route, dir, kt, what);
    int standId = drawStand(d, c.type);
    if (std::find(ahead.begin(), ahead.end(), standId) == ahead.end()) standId = ahead[d.pick(static_cast<int>(ahead.size()))];
    const StandStop stop = drawStop(d, standId, onIt, what);
    const double s = d.in(60.0, 300.0);
    ground_test::ontoStand(c.route, stop, dir, kt).stand(s);
    what += fmt::format(", standing {:.0f} s", s);
    if (fits(c.type, standId)) c.endStand = standId;
}

// Where an arrival's (or taxi's) stream ends: on the taxiway, by a stand or on it.
inline void drawGroundEnd(Draw& d, Case& c, int dir, double kt, std::string& what) {
    switch (d.pick(3)) {
        case 0:
            return endOnTaxiway(d, c.route, dir, kt, what);
        case 1:
            return endByStand(d, c, dir, kt, false, what);
        default:
            return endByStand(d, c, dir, kt, true, what);
    }
}

// A stream that starts standing by a stand (on it or up to 30 m off).
inline Route standingAtAStand(Draw& d, int standId, std::string& what, bool* onIt = nullptr) {
    const bool exactly = d.chance(0.6);
    if (onIt != nullptr) *onIt = exactly;
    const StandStop stop = drawStop(d, standId, exactly, what);
    const double s = d.in(30.0, 300.0);
    what += fmt::format(" {:.0f} s", s);
    Route route(stop.northM, ground_test::standEastM(standId) + stop.eastM, std::nullopt, 0, 0.0);
    route.stand(s, 0.0);
    return route;
}

inline void drawArrival(Draw& d, Case& c, const Performance& p) {
    const double turnOff = p.rollOutM + d.in(100.0, 500.0);
    const double kt = d.in(p.taxiLeastKt, p.taxiMostKt);
    std::string what = "arrival, ";
    switch (d.pick(3)) {
        case 0:
            c.route = ground_test::finalEastwards(p);
            what += "from the final";
            break;
        case 1: {
            const double first = d.in(40.0, p.touchDownKt - 5.0), metres = d.in(300.0, 1500.0);
            c.route = ground_test::firstHeardRollingOut(p, first, metres);
            what += fmt::format("first heard rolling out at {:.0f} kt, slowing to 30 kt over {:.0f} m", first, metres);
            break;
        }
        default:
            c.route = Route(ground_test::kTaxiwayNorthM, turnOff + 100.0, std::nullopt, kt);
            what += "first heard on the taxiway";
            break;
    }
    if (c.route.points().front().northM != ground_test::kTaxiwayNorthM) {
        ground_test::rollOutTo(c.route, p, turnOff, std::min(15.0, kt + 3.0));
        ground_test::turnOffToTaxiway(c.route, 1, -1, std::min(15.0, kt + 3.0));
    }
    what += fmt::format(", taxiing at {:.0f} kt, ends ", kt);
    drawGroundEnd(d, c, -1, kt, what);
    c.what = what;
}

inline void drawDeparture(Draw& d, Case& c, const Performance& p) {
    const int dir = d.sign();
    const double kt = d.in(p.taxiLeastKt, p.taxiMostKt);
    std::string what = fmt::format("departure {}, taxiing at {:.0f} kt, ", dir > 0 ? "eastwards" : "westwards", kt);
    const int standId = drawStand(d, c.type);
    double entry = 0.0;
    if (d.chance(0.7)) {
        what += "standing ";
        c.route = standingAtAStand(d, standId, what, &c.startsOnAStand);
        const double startS = d.in(10.0, 60.0);
        ground_test::pushBack(c.route, dir, 2.0 * standRadiusM(standId), startS);
        c.pushedStandS = c.route.standing().back().first;
        what += fmt::format(", pushed back, engines started {:.0f} s", startS);
        entry = c.route.points().back().eastM + dir * d.in(300.0, 800.0);
    } else {
        entry = ground_test::standEastM(standId) + dir * d.in(300.0, 800.0);
        c.route = Route(ground_test::kTaxiwayNorthM, entry - dir * d.in(300.0, 800.0), std::nullopt, kt);
        what += "first heard on the taxiway";
    }
    switch (d.pick(3)) {
        case 0:
            what += ", ends ";
            endOnTaxiway(d, c.route, dir, kt, what);
            break;
        case 1: {
            const double holdS = d.chance(0.5) ? d.in(20.0, 120.0) : 0.0;
            ground_test::lineUp(c.route, dir, entry, kt, holdS);
            const double s = d.in(60.0, 300.0);
            c.route.stand(s);
            what += fmt::format(", holding short {:.0f} s, ends lined up on the runway standing {:.0f} s", holdS, s);
            break;
        }
        default: {
            const double holdS = d.chance(0.5) ? d.in(20.0, 120.0) : 0.0;
            ground_test::lineUp(c.route, dir, entry, kt, holdS);
            const double waitS = d.chance(0.5) ? d.in(10.0, 120.0) : 0.0;
            if (waitS > 0.0) c.route.stand(waitS);
            ground_test::takeOff(c.route, dir, p);
            what += fmt::format(", holding short {:.0f} s, lined up {:.0f} s, takes off", holdS, waitS);
            break;
        }
    }
    c.what = what;
}

inline void drawTaxiThrough(Draw& d, Case& c, const Performance& p) {
    const int dir = d.sign();
    const double kt = d.in(p.taxiLeastKt, p.taxiMostKt);
    const double start = dir > 0 ? d.in(-1200.0, -300.0) : d.in(800.0, 1700.0);
    c.route = Route(ground_test::kTaxiwayNorthM, start, std::nullopt, kt);
    std::string what = fmt::format("taxi {} at {:.0f} kt along the taxiway", dir > 0 ? "eastwards" : "westwards", kt);
    if (d.chance(0.4)) {
        const double holdS = d.in(30.0, 150.0);
        const double holdEast = start + dir * d.in(150.0, 300.0);
        ground_test::taxiTo(c.route, holdEast, kt).to(ground_test::kTaxiwayNorthM, holdEast + dir * 30.0, std::nullopt, 0);
        c.route.stand(holdS);
        what += fmt::format(", holding {:.0f} s on the way", holdS);
    }
    what += ", ends ";
    drawGroundEnd(d, c, dir, kt, what);
    c.what = what;
}

inline void drawTow(Draw& d, Case& c) {
    const int from = 1 + d.pick(9);
    int to = from + (d.chance(0.5) ? 1 : -1) * (1 + d.pick(3));
    if (to < 1 || to > 9) to = from + (from + 2 <= 9 ? 2 : -2);
    const int dir = to > from ? 1 : -1;
    std::string what = "tow, standing ";
    c.route = standingAtAStand(d, from, what, &c.startsOnAStand);
    const double startS = d.in(10.0, 60.0);
    ground_test::pushBack(c.route, dir, 2.0 * standRadiusM(from), startS, true);
    c.pushedStandS = c.route.standing().back().first;
    const double kt = d.in(4.0, 8.0);
    what += fmt::format(", pushed back and standing {:.0f} s, towed at {:.0f} kt to ", startS, kt);
    const StandStop stop = drawStop(d, to, d.chance(0.6), what);
    const double s = d.in(60.0, 300.0);
    ground_test::ontoStand(c.route, stop, dir, kt).stand(s);
    what += fmt::format(", standing {:.0f} s", s);
    if (fits(c.type, to)) c.endStand = to;
    c.what = what;
}

inline void drawHelicopter(Draw& d, Case& c) {
    double north = 0.0, east = 0.0;
    std::string spot;
    switch (d.pick(3)) {
        case 0:
            north = ground_test::kRunwayNorthM;
            east = d.in(0.0, 1500.0);
            spot = "on the runway";
            break;
        case 1:
            north = ground_test::kTaxiwayNorthM;
            east = d.in(-300.0, 900.0);
            spot = "on the taxiway";
            break;
        default:
            north = d.in(-60.0, -40.0);
            east = d.in(0.0, 480.0);
            spot = "on the apron before the stands";
            break;
    }
    const double standS = d.in(60.0, 300.0);
    const bool liftOff = d.chance(0.5);
    c.route = ground_test::helicopterToSpot(north, east, standS, liftOff);
    c.what = fmt::format("helicopter landing on its spot {} ({:.0f}, {:.0f}), standing {:.0f} s{}", spot, north, east,
                         standS, liftOff ? ", lifting off" : ", ends there");
}

inline void drawRejectedTakeOff(Draw& d, Case& c, const Performance& p) {
    const int dir = d.sign();
    const double kt = d.in(p.taxiLeastKt, p.taxiMostKt);
    const double entry = dir > 0 ? d.in(700.0, 1200.0) : d.in(-300.0, 0.0);
    c.route = Route(ground_test::kTaxiwayNorthM, entry - dir * d.in(300.0, 800.0), std::nullopt, kt);
    ground_test::lineUp(c.route, dir, entry, kt, 0.0);
    const double waitS = d.chance(0.5) ? d.in(10.0, 90.0) : 0.0;
    if (waitS > 0.0) c.route.stand(waitS);
    const double topKt = d.in(40.0, std::max(p.rotateKt - 10.0, 45.0));
    ground_test::rejectedTakeOff(c.route, dir, p, topKt);
    const int taxiDir = -dir;
    ground_test::turnOffToTaxiway(c.route, dir, taxiDir, 12);
    std::string what = fmt::format("rejected take-off {} at {:.0f} kt after {:.0f} s lined up, turning off, ends ",
                                   dir > 0 ? "eastwards" : "westwards", topKt, waitS);
    if (d.chance(0.6))
        endOnTaxiway(d, c.route, taxiDir, 12, what, 0.3);
    else
        endByStand(d, c, taxiDir, kt, d.chance(0.5), what);
    c.what = what;
}

inline void drawBacktrack(Draw& d, Case& c, const Performance& p) {
    std::string what = "landing ";
    if (d.chance(0.6)) {
        c.route = ground_test::finalEastwards(p);
        what += "from the final";
    } else {
        const double first = d.in(40.0, p.touchDownKt - 5.0), metres = d.in(300.0, 1500.0);
        c.route = ground_test::firstHeardRollingOut(p, first, metres);
        what += fmt::format("first heard rolling out at {:.0f} kt, slowing to 30 kt over {:.0f} m", first, metres);
    }
    const double stop = std::max(p.rollOutM, c.route.points().back().eastM + 200.0) + d.in(0.0, 400.0);
    const double standS = d.in(30.0, 150.0);
    if (d.chance(0.3)) {
        c.route.to(ground_test::kRunwayNorthM, stop - 150.0, std::nullopt, 15)
            .to(ground_test::kRunwayNorthM, stop, std::nullopt, 0)
            .stand(standS + 60.0);
        c.what = what + fmt::format(", stopping on the runway at {:.0f} m, ends standing there {:.0f} s", stop,
                                    standS + 60.0);
        return;
    }
    const double kt = d.in(p.taxiLeastKt, p.taxiMostKt);
    const double off = stop - d.in(300.0, 800.0);
    ground_test::stopAndBacktrack(c.route, stop, standS, off, kt);
    const double up = off - 50.0;
    const int taxiDir = up > 240.0 ? -1 : 1;
    ground_test::turnOffToTaxiway(c.route, -1, taxiDir, std::min(kt, 12.0));
    what += fmt::format(", stopping on the runway at {:.0f} m for {:.0f} s, backtracking at {:.0f} kt to {:.0f} m, "
                        "ends ",
                        stop, standS, kt, off);
    drawGroundEnd(d, c, taxiDir, kt, what);
    c.what = what;
}

inline void drawFaults(Draw& d, Case& c) {
    FeedFaults& f = c.faults;
    f.seed = c.seed;
    f.fieldElevationFt = kFieldElevationFt;
    const double end = c.route.points().back().t;
    f.quantumM = d.chance(0.2) ? 0.0 : d.in(3.0, 19.0);
    const double shiftNorth = d.in(0.0, f.quantumM), shiftEast = d.in(0.0, f.quantumM);
    c.gridOrigin = pointAt(shiftNorth, shiftEast);
    f.noiseM = d.chance(0.15) ? 0.0 : d.in(0.5, 5.0);
    f.staleShare = d.in(0.0, 0.4);
    f.zeroSpeedShare = d.chance(0.3) ? d.in(0.05, 0.3) : 0.0;
    f.speedNoiseKt = d.chance(0.5) ? d.in(0.5, 3.0) : 0.0;
    f.flipShare = d.chance(0.5) ? d.in(0.01, 0.05) : 0.0;
    std::string feed = fmt::format("grid {:.0f} m shifted ({:.0f},{:.0f}), noise {:.1f} m, stale {:.0f}%", f.quantumM,
                                   shiftNorth, shiftEast, f.noiseM, f.staleShare * 100.0);
    if (f.zeroSpeedShare > 0.0) feed += fmt::format(", zero speeds {:.0f}%", f.zeroSpeedShare * 100.0);
    if (f.speedNoiseKt > 0.0) feed += fmt::format(", speed noise {:.1f} kt", f.speedNoiseKt);
    if (f.flipShare > 0.0) feed += fmt::format(", flips {:.0f}%", f.flipShare * 100.0);
    // Pauses of the feed on the ground: one in the air is no ground
    // movement's, and ends with a new object after a minute or so.
    double firstOnGround = end, lastOnGround = 0.0;
    for (double t = 0.0; t <= end; t += 1.0) {
        if (ground_test::truthAt(c.route.points(), t).airborne != 0) continue;
        firstOnGround = std::min(firstOnGround, t);
        lastOnGround = t;
    }
    const int pauses = d.chance(0.4) || lastOnGround <= firstOnGround ? 0 : d.chance(0.7) ? 1 : 2;
    for (int k = 0; k < pauses; ++k) {
        const double at = d.in(firstOnGround, lastOnGround);
        const double seconds = std::min(d.in(0.0, 150.0), lastOnGround - at);
        f.pauses.emplace_back(at, seconds);
        feed += fmt::format(", pause {:.0f} s at {:.0f} s", seconds, at);
    }
    // A stray or a stretch of jumps lies within the stream, half a minute of
    // good reports before and after it: a stream that starts or ends with
    // them (all it says of the aircraft) tells nothing to judge them by. Nor
    // does a stray that is the first report after a pause, where it could
    // as well be the aircraft moved unheard: it lies outside the pauses.
    const double strayFrom = kGoodReportsS, strayTo = end - kGoodReportsS;
    const auto inAPause = [&](double t) {
        return std::any_of(f.pauses.begin(), f.pauses.end(),
                           [&](const auto& p) { return t >= p.first - 15.0 && t < p.first + p.second; });
    };
    if (d.chance(0.35) && strayTo > strayFrom) {
        double at = d.in(strayFrom, strayTo);
        for (int k = 0; k < 8 && inAPause(at); ++k) at = d.in(strayFrom, strayTo);
        if (!inAPause(at)) f.stray = FeedFaults::Stray{at, d.in(20.0, 400.0), d.in(0.0, 360.0)};
    }
    if (f.stray) {
        feed += fmt::format(", stray {:.0f} m at {:.0f} s bearing {:.0f}", f.stray->metres, f.stray->at,
                            f.stray->bearingDeg);
    }
    if (d.chance(0.2) && strayTo - 5.0 > strayFrom) {
        const double seconds = d.in(5.0, std::min(60.0, strayTo - strayFrom));
        f.jumps = FeedFaults::Jumps{d.in(strayFrom, strayTo - seconds), seconds};
        feed += fmt::format(", jumps {:.0f} s from {:.0f} s", f.jumps->seconds, f.jumps->from);
    }
    c.feed = feed;
}

// Another aircraft standing beside the main one's way on the taxiway,
// whose reports dwell at 3 to 6 spots 50 to 250 m apart, 2 to 10 s at each,
// the first 15 to 30 m beside the way where the main stream pauses 40 to 90 s
// (a real recorded feed showed one such by a maintenance area for half an
// hour).
inline void drawDweller(Draw& more, Case& c) {
    const std::vector<ground_test::Waypoint>& points = c.route.points();
    std::vector<double> onTheTaxiway;
    for (double t = 30.0; t + 90.0 < points.back().t; t += 5.0) {
        const PosSample s = ground_test::truthAt(points, t);
        const double north = (s.lat - engine_test::kFieldLat) * kMetresPerDegreeLat;
        if (s.airborne == 0 && s.groundSpeedKt >= 5.0 && std::fabs(north - ground_test::kTaxiwayNorthM) < 3.0)
            onTheTaxiway.push_back(t);
    }
    if (onTheTaxiway.empty()) return;
    const double at = onTheTaxiway[more.pick(static_cast<int>(onTheTaxiway.size()))];
    const PosSample there = ground_test::truthAt(points, at);
    const double east = gf_lonDifference(engine_test::kFieldLon, there.lon) * gf_metresPerDegreeLon(there.lat);
    Case::Dweller dweller;
    // South of the taxiway, away from the stands: nothing parks there.
    dweller.spots.push_back(pointAt(ground_test::kTaxiwayNorthM - more.in(15.0, 30.0), east + more.in(-10.0, 10.0)));
    const int count = 3 + more.pick(4);
    while (static_cast<int>(dweller.spots.size()) < count) {
        const GeoPoint& from = dweller.spots[more.pick(static_cast<int>(dweller.spots.size()))];
        const GeoPoint spot = ground_test::moved(from, more.in(90.0, 270.0), more.in(50.0, 250.0));
        const bool apart = std::all_of(dweller.spots.begin(), dweller.spots.end(),
                                       [&](const GeoPoint& other) { return ground_test::metresBetween(spot, other) >= 50.0; });
        if (apart) dweller.spots.push_back(spot);
    }
    dweller.fromS = 0.0;
    dweller.toS = points.back().t;
    const double pauseS = more.in(40.0, 90.0);
    c.faults.pauses.emplace_back(at, pauseS);
    c.dweller = dweller;
    c.feed += fmt::format(", pause {:.0f} s at {:.0f} s beside an aircraft whose reports dwell at {} spots", pauseS, at,
                          count);
}

// Where the user is and how late the reports are heard, from generators of
// their own; and, with VLNT_GROUND_CLEAN, the feed's faults gone.
inline void drawHearing(std::uint64_t seed, Case& c) {
    if (!strict()) return;
    Draw user(seed ^ 0x7A11C0DE5EEDULL ^ (c.tag.empty() ? 0 : 1));
    c.farUser = user.chance(0.5);
    if (c.farUser) c.feed += ", the user far off";
    Draw hearing(seed ^ 0x1A7E1A7E1A7EULL ^ (c.tag.empty() ? 0 : 1));
    if (hearing.chance(0.5)) {
        c.hearingLagS = hearing.in(2.0, 12.0);
        c.feed += fmt::format(", heard up to {:.0f} s late", c.hearingLagS);
    }
    if (std::getenv("VLNT_GROUND_CLEAN") != nullptr) {
        c.faults = FeedFaults{};
        c.faults.seed = seed;
        c.faults.fieldElevationFt = kFieldElevationFt;
        c.faults.noiseM = c.faults.quantumM = c.faults.staleShare = c.faults.flipShare = 0.0;
        c.gridOrigin = pointAt(0, 0);
        c.feed = "a clean feed";
    }
}

// A helicopter's spot: on the runway, on the taxiway or on the apron.
inline std::pair<double, double> drawHelicopterSpot(Draw& d, std::string& what) {
    switch (d.pick(3)) {
        case 0:
            what += "on the runway";
            return {ground_test::kRunwayNorthM, d.in(0.0, 1500.0)};
        case 1:
            what += "on the taxiway";
            return {ground_test::kTaxiwayNorthM, d.in(-300.0, 900.0)};
        default:
            what += "on the apron before the stands";
            return {d.in(-60.0, -40.0), d.in(0.0, 480.0)};
    }
}

// A helicopter landing on its spot, or standing on it from the stream's
// start, then (most often) taxiing to another spot: hover-taxiing at a
// walking or running pace on the ground or a few feet up, or air-taxiing
// 10 to 60 ft up at up to 50 kt, its reports flagged airborne or mixed;
// standing there, and lifting off or not.
inline void drawHelicopterAdded(Draw& d, Case& c) {
    c.movement = Movement::helicopter;
    c.type = kHelicopter;
    std::string what = "helicopter ";
    const bool born = d.chance(0.4);
    what += born ? "standing on its spot " : "landing on its spot ";
    const auto [north, east] = drawHelicopterSpot(d, what);
    const double standS = born ? d.in(30.0, 300.0) : d.in(60.0, 300.0);
    what += fmt::format(" ({:.0f}, {:.0f}), standing {:.0f} s", north, east, standS);
    c.route = born ? ground_test::helicopterStandingOnItsSpot(north, east, standS)
                   : ground_test::helicopterToSpot(north, east, standS, false);
    double lowShare = 0.0;
    switch (d.pick(3)) {
        case 0: {  // hover-taxiing
            const double kt = d.in(5.0, 20.0), metres = d.in(200.0, 600.0);
            const double heightFt = d.chance(0.5) ? 0.0 : d.in(3.0, 10.0);
            const double toEast = east + (east + metres <= 1600.0 ? metres : -metres);
            const double secondS = d.in(30.0, 120.0);
            ground_test::helicopterTaxiTo(c.route, toEast, heightFt, kt, secondS);
            what += fmt::format(", hover-taxiing {:.0f} m at {:.0f} kt {:.0f} ft up, standing {:.0f} s", metres, kt,
                                heightFt, secondS);
            if (heightFt > 0.0 && d.chance(0.5)) lowShare = d.in(0.2, 0.7);
            break;
        }
        case 1: {  // air-taxiing low
            const double kt = d.in(10.0, 50.0), metres = d.in(300.0, 1200.0), heightFt = d.in(10.0, 60.0);
            const double toEast = east + (east + metres <= 2000.0 ? metres : -metres);
            const double secondS = d.in(30.0, 120.0);
            ground_test::helicopterTaxiTo(c.route, toEast, heightFt, kt, secondS);
            what += fmt::format(", air-taxiing {:.0f} m at {:.0f} kt {:.0f} ft up, standing {:.0f} s", metres, kt,
                                heightFt, secondS);
            if (d.chance(0.5)) lowShare = d.in(0.2, 0.7);
            break;
        }
        default:
            break;
    }
    const bool liftOff = d.chance(0.6);
    if (liftOff) ground_test::helicopterLiftOff(c.route);
    what += liftOff ? ", lifting off" : ", ends there";
    c.what = what;
    drawFaults(d, c);
    c.faults.lowOnGroundShare = lowShare;
    if (lowShare > 0.0) c.feed += fmt::format(", low reports on the ground {:.0f}%", lowShare * 100.0);
}

// A tow: pushed back off its stand, then towed tail first along the lane
// 120 to 300 m, its nose pointing back the way it came, standing there.
inline void drawTowTailFirst(Draw& d, Case& c) {
    c.movement = Movement::tow;
    const int from = 1 + d.pick(9);
    const int dir = from <= 4 ? 1 : from >= 6 ? -1 : d.sign();  // the way the tail leads
    std::string what = "tow tail first, standing ";
    c.route = standingAtAStand(d, from, what, &c.startsOnAStand);
    const double startS = d.in(10.0, 60.0);
    ground_test::pushBack(c.route, -dir, 2.0 * standRadiusM(from), startS, true);
    c.pushedStandS = c.route.standing().back().first;
    const double metres = d.in(120.0, 300.0), kt = d.in(5.0, 8.0), s = d.in(60.0, 300.0);
    ground_test::towTailFirst(c.route, metres, kt, s);
    what += fmt::format(", pushed back and standing {:.0f} s, towed {} tail first {:.0f} m at {:.0f} kt, standing "
                        "{:.0f} s",
                        startS, dir > 0 ? "east" : "west", metres, kt, s);
    c.what = what;
    drawFaults(d, c);
}

// Taxiing along the taxiway into a queue, creeping on 10 to 20 m at 1 to 3
// kt several times with stops between, then lining up and taking off, or
// still in the queue when the stream ends. The feed's grid is often fine
// and its noise small there.
inline void drawQueue(Draw& d, Case& c, const Performance& p) {
    c.movement = Movement::departure;
    const int dir = d.sign();
    const double kt = d.in(p.taxiLeastKt, p.taxiMostKt);
    const double start = dir > 0 ? d.in(-1200.0, -600.0) : d.in(1200.0, 1700.0);
    c.route = Route(ground_test::kTaxiwayNorthM, start, std::nullopt, kt);
    ground_test::taxiTo(c.route, start + dir * d.in(150.0, 400.0), kt)
        .to(ground_test::kTaxiwayNorthM, c.route.points().back().eastM + dir * 30.0, std::nullopt, 0);
    c.route.stand(d.in(20.0, 40.0));
    const int creeps = 4 + d.pick(7);
    const double metres = d.in(10.0, 20.0), creepKt = d.in(1.0, 3.0);
    ground_test::creepInAQueue(c.route, dir, creeps, metres, creepKt, [&](int) { return d.in(20.0, 40.0); });
    std::string what = fmt::format("queue {}, taxiing at {:.0f} kt, creeping {} times {:.0f} m at {:.1f} kt",
                                   dir > 0 ? "eastwards" : "westwards", kt, creeps, metres, creepKt);
    if (d.chance(0.5)) {
        const double entry = c.route.points().back().eastM + dir * d.in(100.0, 200.0);
        ground_test::lineUp(c.route, dir, entry, std::min(kt, 12.0), 0.0);
        ground_test::takeOff(c.route, dir, p);
        what += ", lining up and taking off";
    } else {
        what += ", ends in the queue";
    }
    c.what = what;
    drawFaults(d, c);
    if (d.chance(0.6)) {
        c.faults.quantumM = d.in(5.0, 10.0);
        c.faults.noiseM = d.in(1.0, 3.0);
        c.feed += fmt::format(", in the queue a grid of {:.0f} m, noise {:.1f} m", c.faults.quantumM, c.faults.noiseM);
    }
}

// The seed's second case, of the kinds added after the first ones were
// drawn (half the seeds have one).
inline std::optional<Case> drawAddedCase(std::uint64_t seed) {
    Draw d(seed ^ 0xADDEDCA5E5ULL);
    if (!d.chance(0.5)) return std::nullopt;
    Case c;
    c.seed = seed;
    c.tag = "a";
    c.type = kTypes[d.pick(static_cast<int>(std::size(kTypes)))];
    switch (d.pick(4)) {
        case 0:
        case 1:
            drawHelicopterAdded(d, c);
            break;
        case 2:
            drawTowTailFirst(d, c);
            break;
        default:
            drawQueue(d, c, ground_test::performanceOf(c.type.category));
            break;
    }
    c.faults.seed = seed * 0x9E3779B97F4A7C15ULL + 0xADDED;
    drawHearing(seed, c);
    return c;
}

inline Case drawCase(std::uint64_t seed) {
    Draw d(seed);
    // The later draws come from a stream of their own, so that every case
    // drawn before them stays as it was.
    Draw more(seed ^ 0x5D1C3B2A99E07F41ULL);
    Case c;
    c.seed = seed;
    // The movements, the ones with most ways to go wrong drawn most often.
    constexpr Movement kMovements[] = {Movement::arrival,         Movement::arrival,    Movement::departure,
                                       Movement::departure,       Movement::taxiThrough, Movement::tow,
                                       Movement::helicopter,      Movement::helicopter, Movement::rejectedTakeOff,
                                       Movement::backtrack,       Movement::backtrack,  Movement::goAround};
    c.movement = kMovements[d.pick(static_cast<int>(std::size(kMovements)))];
    c.type = c.movement == Movement::helicopter ? kHelicopter : kTypes[d.pick(static_cast<int>(std::size(kTypes)))];
    const Performance p = ground_test::performanceOf(c.type.category);
    switch (c.movement) {
        case Movement::arrival:
            drawArrival(d, c, p);
            break;
        case Movement::departure:
            drawDeparture(d, c, p);
            break;
        case Movement::taxiThrough:
            drawTaxiThrough(d, c, p);
            break;
        case Movement::tow:
            drawTow(d, c);
            break;
        case Movement::helicopter:
            drawHelicopter(d, c);
            break;
        case Movement::rejectedTakeOff:
            drawRejectedTakeOff(d, c, p);
            break;
        case Movement::backtrack:
            drawBacktrack(d, c, p);
            break;
        case Movement::goAround: {
            const double lowestFt = d.in(20.0, 150.0);
            c.route = ground_test::goAround(p, lowestFt);
            c.what = fmt::format("go-around down to {:.0f} ft over the runway", lowestFt);
            break;
        }
    }
    drawFaults(d, c);
    // A clean stream exactly on a stand: its reports on the stand's point.
    if (c.startsOnAStand && more.chance(0.3)) {
        c.faults.noiseM = c.faults.quantumM = 0.0;
        c.gridOrigin = pointAt(0, 0);
        c.feed += ", exactly on the stand (no noise, no grid)";
    }
    if (more.chance(0.15)) drawDweller(more, c);
    drawHearing(seed, c);
    return c;
}

inline std::string caseLine(const Case& c) {
    return fmt::format("seed {}{}: {}, {} ({}); {}", c.seed, c.tag, c.what, c.type.code, c.type.categoryName, c.feed);
}

}  // namespace ground_draws
