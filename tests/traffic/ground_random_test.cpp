// Whole ground movements drawn at random from a seed, through the engine
// tick by tick over the synthetic apron: the movement, where its stream
// starts and ends, the aircraft's category and the faults of the feed that
// reports it. Tables of cases hold what someone thought of; these find what
// nobody did. Each case keeps every property of a ground movement (one
// object, its pace off the runway's rolls, on the ground after a stream
// that ended there, its nose along its way, standing with a standing
// stream, parked on the stand its stream ends by, no circles), and a
// failing one prints its seed and its case in one line, to become a row of
// a table.
//   VLNT_GROUND_CASES=N  runs N seeds instead of the default count
//   VLNT_GROUND_FIRST=F  starts at seed F rather than 1, so that ranges of
//                        seeds run side by side (scripts/ground-seeds.sh)
//   VLNT_GROUND_SEED=S   runs that seed alone (VLNT_GROUND_TRACE=1: with
//                        its path second by second beside the delayed stream)
//   VLNT_GROUND_CLEAN=1  the same cases under a clean feed: what fails then
//                        is the engine's, whatever the feed does
//   VLNT_GROUND_EVERY_FAILURE=1  prints every failing case, not the first 25
//                        (scripts/ground-seeds.sh counts them by property)
//   VLNT_GROUND_LIST=1   prints the cases without running them (to pick seeds)
#include <fmt/format.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ground_routes.h"

namespace {

using engine_test::FeedFaults;
using engine_test::FeedRandom;
using engine_test::Fix;
using engine_test::kFieldElevationFt;
using ground_test::Performance;
using ground_test::pointAt;
using ground_test::Route;
using ground_test::StandStop;
using ground_test::Verdict;
using ground_test::Watched;

// The default count of cases, each a run of ten minutes or so: two
// thousand natively (about 0.2 s each), fewer where each costs more (under
// ASan about 3 s, under TSan 11 s; on Windows all of a folder's tests
// run under Wine within one time-out).
#if defined(__SANITIZE_THREAD__)
constexpr int kDefaultCases = 25;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultCases = 80;
#elif defined(_WIN32)
constexpr int kDefaultCases = 150;
#else
constexpr int kDefaultCases = 2000;
#endif
// Not every drawn case keeps every property yet: about one in a thousand
// still breaks one (16 of seeds 1 to 20000, 23 of 20001 to 40000;
// scripts/ground-seeds.sh). Up to this share of the cases and two more may
// fail, each printed with its seed; more fail the test, a fault come back.
// Lower it as cases are mended.
constexpr double kFailingShare = 0.002;
// The default cases run in this many parts side by side, each a test of its own.
constexpr int kParts = 4;
constexpr int kMostPrintedCases = 25;  // failing cases printed in full; the rest are counted
constexpr double kGoodReportsS = 30.0;  // good reports before and after a stray or jumps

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

std::string standName(int id) { return (id == 9 ? "C" : "S") + std::to_string(id); }

// A stop by a stand: on it, or 3 to 30 m off it on its south side.
StandStop drawStop(Draw& d, int standId, bool onIt, std::string& what) {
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

int drawStand(Draw& d, const AircraftType& type) {
    if (type.category == SizeCategory::Heavy && d.chance(0.6)) return 9;
    return 1 + d.pick(9);
}

double standRadiusM(int standId) { return standId == 9 ? 35.0 : ground_test::kStandRadiusM; }

// Whether the stand takes the aircraft: big enough (the tolerance of the
// stand search allowed), and no helicopter stand on this apron.
bool fits(const AircraftType& type, int standId) {
    return type.category != SizeCategory::Rotorcraft && type.halfSpanM - 1.8 <= standRadiusM(standId);
}

// The end of a stream on the taxiway heading `dir` from where the route is:
// standing there for a while or still moving when the stream ends.
void endOnTaxiway(Draw& d, Route& route, int dir, double kt, std::string& what, double standingShare = 0.5) {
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
void endByStand(Draw& d, Case& c, int dir, double kt, bool onIt, std::string& what) {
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
void drawGroundEnd(Draw& d, Case& c, int dir, double kt, std::string& what) {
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
Route standingAtAStand(Draw& d, int standId, std::string& what, bool* onIt = nullptr) {
    const bool exactly = d.chance(0.6);
    if (onIt != nullptr) *onIt = exactly;
    const StandStop stop = drawStop(d, standId, exactly, what);
    const double s = d.in(30.0, 300.0);
    what += fmt::format(" {:.0f} s", s);
    Route route(stop.northM, ground_test::standEastM(standId) + stop.eastM, std::nullopt, 0, 0.0);
    route.stand(s, 0.0);
    return route;
}

void drawArrival(Draw& d, Case& c, const Performance& p) {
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

void drawDeparture(Draw& d, Case& c, const Performance& p) {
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

void drawTaxiThrough(Draw& d, Case& c, const Performance& p) {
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

void drawTow(Draw& d, Case& c) {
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

void drawHelicopter(Draw& d, Draw& more, Case& c) {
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
    // Now and then it hover-taxies to another spot first, just above the
    // ground at a walking or running pace (a feed flags such reports
    // airborne or on the ground), and stands there.
    if (!more.chance(0.4)) return;
    const double kt = more.in(5.0, 20.0), metres = more.in(200.0, 600.0), heightFt = more.chance(0.5) ? 0.0 : more.in(3.0, 10.0);
    const double toEast = east + (east + metres <= 1600.0 ? metres : -metres);
    const double secondS = more.in(30.0, 120.0);
    c.route = ground_test::helicopterHoverTaxiing(north, east, standS, toEast, heightFt, kt, secondS, liftOff);
    c.what = fmt::format("helicopter landing on its spot {} ({:.0f}, {:.0f}), standing {:.0f} s, hover-taxiing {:.0f} m "
                         "at {:.0f} kt {:.0f} ft up to ({:.0f}, {:.0f}), standing {:.0f} s{}",
                         spot, north, east, standS, std::fabs(toEast - east), kt, heightFt, north, toEast, secondS,
                         liftOff ? ", lifting off" : ", ends there");
}

void drawRejectedTakeOff(Draw& d, Case& c, const Performance& p) {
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

void drawBacktrack(Draw& d, Case& c, const Performance& p) {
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

void drawFaults(Draw& d, Case& c) {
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
void drawDweller(Draw& more, Case& c) {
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

Case drawCase(std::uint64_t seed) {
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
            drawHelicopter(d, more, c);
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
    if (std::getenv("VLNT_GROUND_CLEAN") != nullptr) {
        c.faults = FeedFaults{};
        c.faults.seed = seed;
        c.faults.fieldElevationFt = kFieldElevationFt;
        c.faults.noiseM = c.faults.quantumM = c.faults.staleShare = c.faults.flipShare = 0.0;
        c.gridOrigin = pointAt(0, 0);
        c.feed = "a clean feed";
    }
    return c;
}

std::string caseLine(const Case& c) {
    return fmt::format("seed {}: {}, {} ({}); {}", c.seed, c.what, c.type.code, c.type.categoryName, c.feed);
}

struct Finding {
    std::string property, detail;
};

class RandomGroundFlights : public ground_test::GroundRuns, public ::testing::WithParamInterface<int> {
protected:
    // The engine afresh for the next case, the apron and the models with it.
    void freshCase() {
        freshEngine();
        sim.answerCreations = true;
        sim.terrainFt = kFieldElevationFt;
        g_engineServices.findStandNear = gf_findStandNear;
        makeApron();
        // The user flies high over the field, within the range: an aircraft
        // whose stream pauses in the air is extended rather than dropped as
        // one out of range, and none comes near the user.
        user.lat = engine_test::kFieldLat + 0.05;
        user.lon = engine_test::kFieldLon;
        user.altitudeFt = 30000.0;
        g_userRef = user;
        addModel("PA28", std::nullopt, 5.4 / 1852.0);
        liveries["PA28"] = "Piper Cherokee";
    }

    // The reports of the aircraft dwelling at its spots: every 1 to 4 s,
    // 2 to 10 s at one spot, then at another; no speed or track fields.
    static std::vector<Fix> dwellerFeed(const Case& c) {
        FeedRandom random(c.seed ^ 0x0DDBA11C0FFEEULL);
        std::vector<Fix> fixes;
        std::size_t spot = 0;
        double leaveS = random.uniform(2.0, 10.0);
        for (double t = c.dweller->fromS; t <= c.dweller->toS; t += random.uniform(1.0, 4.0)) {
            if (t >= leaveS) {
                spot = (spot + 1 + static_cast<std::size_t>(random.uniform(0.0, c.dweller->spots.size() - 1.0))) %
                       c.dweller->spots.size();
                leaveS = t + random.uniform(2.0, 10.0);
            }
            const GeoPoint at = ground_test::moved(ground_test::moved(c.dweller->spots[spot], 0.0, random.uniform(-2, 2)),
                                                   90.0, random.uniform(-2, 2));
            PosSample s;
            s.lat = at.lat;
            s.lon = at.lon;
            fixes.push_back({t, s});
        }
        return fixes;
    }

    std::vector<Finding> runCase(const Case& c) {
        freshCase();
        const double end = c.route.points().back().t;
        const std::vector<Fix> fixes = engine_test::realFeed(
            [&](double t) { return ground_test::truthAt(c.route.points(), t); }, 0.0, end, c.gridOrigin, c.faults);
        if (fixes.size() < 2) return {};
        const std::vector<Fix> dwellerFixes = c.dweller ? dwellerFeed(c) : std::vector<Fix>{};
        const bool endsOnGround = !c.route.points().back().aboveFieldFt;
        engine_test::Rec r;
        r.hexId = 4844322;
        r.callsign = "KLM1235";
        r.type = c.type.code;
        // Long enough after the delayed stream's end for the stand to be
        // taken (3 minutes) and for a climb away that should not be.
        const double lastS = fixes.back().t + 30.0 + (endsOnGround ? 200.0 : 60.0);
        bool wasOnTheGround = false;
        Watched dwelling;
        // The run checks each tick's turn against the turn rate: what it
        // finds is kept for the case's report rather than failing each tick.
        testing::TestPartResultArray perTick;
        Watched w;
        {
            const testing::ScopedFakeTestPartResultReporter catching(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &perTick);
            std::vector<Stream> streams{Stream{r, &fixes}};
            if (c.dweller) {
                engine_test::Rec other;
                other.hexId = 4844999;
                other.callsign = "DLH997";
                other.type = "A320";
                other.registration = "D-AIZZ";
                streams.push_back(Stream{other, &dwellerFixes});
            }
            std::vector<Watched> all = runAll(streams, static_cast<std::int32_t>(lastS * 100.0), [&](const LiveAc& ac) {
                wasOnTheGround = wasOnTheGround || ac.groundMode != 0;
                return !endsOnGround && wasOnTheGround && ac.phase == AcPhase::flying &&
                       ac.altitudeFt > kFieldElevationFt + 1500.0;
            });
            w = all.front();
            if (c.dweller) dwelling = all.back();
        }
        if (std::getenv("VLNT_GROUND_TRACE") != nullptr && c.dweller) {
            for (const Fix& f : dwellerFixes)
                fmt::print("dweller fix t={:.1f} N {:.1f} E {:.1f}\n", f.t,
                           (f.sample.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                           gf_lonDifference(engine_test::kFieldLon, f.sample.lon) * gf_metresPerDegreeLon(f.sample.lat));
            for (const Watched::Place& p : dwelling.path)
                if (p.tick % 100 == 0)
                    fmt::print("dweller t={} {} N {:.1f} E {:.1f}\n", p.tick / 100, gf_phaseName(p.phase),
                               (p.at.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                               gf_lonDifference(engine_test::kFieldLon, p.at.lon) * gf_metresPerDegreeLon(p.at.lat));
        }
        if (std::getenv("VLNT_GROUND_TRACE") != nullptr) {
            for (const Fix& f : fixes)
                fmt::print("fix t={:.1f} {} N {:.1f} E {:.1f} gs {:.1f} trk {:.0f}\n", f.t, f.sample.airborne ? "air" : "gnd",
                           (f.sample.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                           gf_lonDifference(engine_test::kFieldLon, f.sample.lon) * gf_metresPerDegreeLon(f.sample.lat),
                           f.sample.groundSpeedKt, f.sample.trackDeg);
            trace(w, fixes);
            for (const std::string& line : log.lines()) fmt::print("log: {}\n", line);
        }
        std::vector<Finding> found;
        const auto judge = [&](const char* property, const Verdict& v) {
            if (v) found.push_back({property, *v});
        };
        const double ceiling = c.type.taxiCeilingKt;
        // A stream of two reports half a minute or more apart, or a few
        // seconds and then nothing, never shows where the aircraft goes:
        // the program keeps a first report only until it falls due.
        judge("one object", ground_test::oneObject(w, !ground_test::creationDueS(fixes, 10.0)));
        // Half a second's measuring adds up to a knot.
        judge("pace", ground_test::taxiPace(w, c.route, fixes, ceiling + 1.0));
        if (endsOnGround) judge("stays down", ground_test::staysDown(w, fixes, 20.0));
        if (c.type.category != SizeCategory::Rotorcraft) judge("nose along", ground_test::noseAlong(w, 3.0, 30.0));
        // 20 s to settle: the stream's first standing report comes up to 15
        // s after the stop, and the aircraft comes to rest on its way to it.
        judge("stands", ground_test::standsWithTheStream(w, c.route, fixes, ceiling, 20.0, 30.0, 45.0, c.pushedStandS,
                                                         30.0 + c.type.halfSpanM));
        if (c.endStand && endsOnGround) {
            // A stand that fits as well, which a report of the last stop lay
            // no farther from: the program cannot tell the two apart.
            const auto& lastStop = c.route.standing().back();
            const GeoPoint there = gf_samplePoint(ground_test::truthAt(c.route.points(), lastStop.first));
            std::vector<GeoPoint> alike;
            for (int id = 1; id <= 9; ++id) {
                if (id == *c.endStand || !fits(c.type, id)) continue;
                for (const Fix& f : fixes) {
                    const GeoPoint at = gf_samplePoint(f.sample);
                    if (f.t >= lastStop.first && ground_test::metresBetween(at, there) <= 30.0 &&
                        ground_test::metresBetween(at, standPoint(id)) <= ground_test::metresBetween(at, standPoint(*c.endStand))) {
                        alike.push_back(standPoint(id));
                        break;
                    }
                }
            }
            judge("parks", ground_test::parksOn(w, fixes, standPoint(*c.endStand), 180.0, alike));
        }
        judge("no circle", ground_test::noCircle(w, c.route, 330.0, 90.0));
        judge("created", ground_test::createdInTime(w, fixes, 10.0));
        judge("lifts off", ground_test::liftsOffInTime(w, c.route, fixes, 10.0,
                                                       c.type.category == SizeCategory::Rotorcraft ? 0.0 : ceiling));
        judge("leaves", ground_test::leavesInTime(w, c.route, fixes, 12.0, 12.0));
        // A stretch of jumping reports tells as little of where the aircraft
        // is as a pause of the feed: it holds, and then makes up the way.
        std::vector<std::pair<double, double>> silences = c.faults.pauses;
        if (c.faults.jumps) silences.emplace_back(c.faults.jumps->from, c.faults.jumps->seconds);
        judge("keeps up", ground_test::keepsUp(w, c.route, fixes, silences, ceiling, 100.0, 300.0, 20.0));
        if (c.dweller) {
            // The aircraft whose reports dwell at its spots stands where it
            // was created, one object, never racing between the spots.
            judge("dweller one object", ground_test::oneObject(dwelling));
            judge("dweller pace", ground_test::taxiPace(dwelling, c.route, dwellerFixes, 31.0));
            judge("dweller stands", ground_test::staysWithin(dwelling, 30.0));
        }
        if (perTick.size() > 0) {
            std::string first = perTick.GetTestPartResult(0).message();
            std::replace(first.begin(), first.end(), '\n', ' ');
            found.push_back({"turn rate", fmt::format("{} ticks, the first: {}", perTick.size(), first)});
        }
        return found;
    }

    // The path second by second beside the delayed stream, to see a case.
    // Each second; each tenth of one with VLNT_GROUND_TRACE=fine.
    static void trace(const Watched& w, const std::vector<Fix>& fixes) {
        const char* how = std::getenv("VLNT_GROUND_TRACE");
        const int every = how != nullptr && std::string_view(how) == "fine" ? 10 : 100;
        for (const Watched::Place& p : w.path) {
            if (p.tick % every != 0) continue;
            const GeoPoint stream = engine_test::streamAt(fixes, p.tick / 100.0 - 30.0);
            fmt::print("t={:g} {} roll {} ground {} alt {:.0f} hdg {:.0f} N {:.1f} E {:.1f}  stream N {:.1f} E {:.1f}\n",
                       p.tick / 100.0, gf_phaseName(p.phase), p.roll, p.onGround, p.altitudeFt - kFieldElevationFt,
                       p.heading * kRadToDeg, (p.at.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                       gf_lonDifference(engine_test::kFieldLon, p.at.lon) * gf_metresPerDegreeLon(p.at.lat),
                       (stream.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                       gf_lonDifference(engine_test::kFieldLon, stream.lon) * gf_metresPerDegreeLon(stream.lat));
        }
    }
};

// Every case drawn keeps every property but for the few still known to
// fail; the failing ones are printed with their seeds and cases, and a
// summary counts them by property. A single seed must keep them all.
// The default cases come in parts, each its own test that runs beside the
// others; seeds chosen by the switches all run in the first part.
TEST_P(RandomGroundFlights, EveryDrawnMovementKeepsItsObjectPaceHoldsStandAndWay) {
    const int part = GetParam();
    std::vector<std::uint64_t> seeds;
    const char* one = std::getenv("VLNT_GROUND_SEED");
    const char* count = std::getenv("VLNT_GROUND_CASES");
    const char* first = std::getenv("VLNT_GROUND_FIRST");
    const bool chosen = one != nullptr || count != nullptr || first != nullptr;
    if (chosen && part != 0) GTEST_SKIP() << "the chosen seeds run in the first part";
    if (one != nullptr) {
        seeds.push_back(std::strtoull(one, nullptr, 10));
    } else if (chosen) {
        const int n = count != nullptr ? std::atoi(count) : kDefaultCases;
        const std::uint64_t from = first != nullptr ? std::strtoull(first, nullptr, 10) : 1;
        for (int k = 0; k < n; ++k) seeds.push_back(from + static_cast<std::uint64_t>(k));
    } else {
        for (int k = part; k < kDefaultCases; k += kParts) seeds.push_back(1 + static_cast<std::uint64_t>(k));
    }
    const bool everyFailure = std::getenv("VLNT_GROUND_EVERY_FAILURE") != nullptr;
    const bool listOnly = std::getenv("VLNT_GROUND_LIST") != nullptr;
    int failed = 0;
    std::map<std::string, std::vector<std::uint64_t>> byProperty;
    for (const std::uint64_t seed : seeds) {
        const Case c = drawCase(seed);
        if (listOnly) {
            fmt::print("{}\n", caseLine(c));
            continue;
        }
        if (seeds.size() == 1) fmt::print("{}\n", caseLine(c));
        const std::vector<Finding> found = runCase(c);
        if (found.empty()) continue;
        ++failed;
        std::string report = caseLine(c);
        for (const Finding& f : found) {
            report += fmt::format("\n  {}: {}", f.property, f.detail);
            byProperty[f.property].push_back(seed);
        }
        if (everyFailure || failed <= kMostPrintedCases) fmt::print("{}\n", report);
    }
    std::string summary = fmt::format("{} of {} cases failed", failed, seeds.size());
    for (const auto& [property, failing] : byProperty) {
        summary += fmt::format("\n  {}: {} (seeds", property, failing.size());
        for (std::size_t k = 0; k < std::min<std::size_t>(failing.size(), 30); ++k) summary += fmt::format(" {}", failing[k]);
        summary += failing.size() > 30 ? " ...)" : ")";
    }
    const int allowed = static_cast<int>(std::ceil(kFailingShare * static_cast<double>(seeds.size()))) + 2;
    if (seeds.size() == 1) {
        EXPECT_EQ(failed, 0) << summary;
        return;
    }
    fmt::print("{} (up to {} may)\n", summary, allowed);
    EXPECT_LE(failed, allowed) << summary;
}

INSTANTIATE_TEST_SUITE_P(Part, RandomGroundFlights, ::testing::Range(0, kParts));

}  // namespace
