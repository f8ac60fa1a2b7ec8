// Whole ground movements drawn at random from a seed, through the engine
// tick by tick over the synthetic apron: the movement, where its stream
// starts and ends, the aircraft's category and the faults of the feed that
// reports it (ground_draws.h). Tables of cases hold what someone thought
// of; these find what nobody did. Each case keeps every property of a
// ground movement (ground_properties.h: one object, created, its pace off
// the runway's rolls, on the ground after a stream that ended there, its
// nose along its way, standing with a standing stream, parked on the stand
// its stream ends by, leaving and lifting off with its stream, keeping up,
// no circles), judged from the route's truth and what a user sees, and a
// failing one prints its seed and its case in one line, to become a row of
// a table.
//   VLNT_GROUND_STRICT=1 the seeds' added cases, users far off and reports
//                        heard late as well, and every property judged
//                        from outside; without it (as CI runs today) the
//                        properties some of those cases still break are
//                        judged the old way (ground_legacy_properties.h)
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
#include <string_view>
#include <vector>

#include "ground_draws.h"
#include "ground_legacy_properties.h"
#include "ground_properties.h"
#include "ground_routes.h"

namespace {

using engine_test::FeedFaults;
using engine_test::FeedRandom;
using engine_test::Fix;
using engine_test::kFieldElevationFt;
using ground_draws::Case;
using ground_draws::caseLine;
using ground_draws::drawCase;
using ground_test::pointAt;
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
// The default cases run in this many parts side by side, each a test of its own.
constexpr int kParts = 4;
constexpr int kMostPrintedCases = 25;  // failing cases printed in full; the rest are counted

// The properties CI still judges the old way (ground_legacy_properties.h)
// until their outside judges hold for every case it runs; the strict run
// judges them all from outside. VLNT_GROUND_OLD_WAY names others to judge
// the old way ("-" none), to see which outside judges CI's cases keep.
bool judgedTheOldWay(std::string_view property) {
    if (ground_draws::strict()) return false;
    const char* named = std::getenv("VLNT_GROUND_OLD_WAY");
    const std::string oldWay = named != nullptr ? named : "pace,nose along,stands,parks,leaves";
    return (',' + oldWay + ',').find(',' + std::string(property) + ',') != std::string::npos;
}

struct Finding {
    std::string property, detail;
};

class RandomGroundFlights : public ground_test::GroundRuns, public ::testing::WithParamInterface<int> {
protected:
    // The engine afresh for the next case, the apron and the models with it.
    void freshCase(const Case& c) {
        freshEngine();
        ground_test::g_turnRateByTheProgram = judgedTheOldWay("turn rate");
        sim.answerCreations = true;
        sim.terrainFt = kFieldElevationFt;
        g_engineServices.findStandNear = gf_findStandNear;
        makeApron();
        // The user flies high over the field: within the range (an aircraft
        // whose stream pauses in the air is extended rather than dropped as
        // one out of range), or 111 km off, outside it; none comes near the
        // user either way.
        user.lat = engine_test::kFieldLat + (c.farUser ? 1.0 : 0.05);
        user.lon = engine_test::kFieldLon;
        user.altitudeFt = 30000.0;
        g_userRef = user;
        addModel("PA28", std::nullopt, 5.4 / 1852.0);
        liveries["PA28"] = "Piper Cherokee";
    }

    // A stand that fits as well as the case's own, which a report of the
    // last stop lay no farther from (the old judge of parking took either).
    std::vector<GeoPoint> alikeStands(const Case& c, const std::vector<Fix>& fixes) {
        std::vector<GeoPoint> alike;
        const auto& lastStop = c.route.standing().back();
        const GeoPoint there = gf_samplePoint(ground_test::truthAt(c.route.points(), lastStop.first));
        for (int id = 1; id <= 9; ++id) {
            if (id == *c.endStand || !ground_draws::fits(c.type, id)) continue;
            for (const Fix& f : fixes) {
                const GeoPoint at = gf_samplePoint(f.sample);
                if (f.t >= lastStop.first && ground_test::metresBetween(at, there) <= 30.0 &&
                    ground_test::metresBetween(at, standPoint(id)) <= ground_test::metresBetween(at, standPoint(*c.endStand))) {
                    alike.push_back(standPoint(id));
                    break;
                }
            }
        }
        return alike;
    }

    // When the program hears each report: as it comes, or up to the case's
    // lag later (in order: a late one holds back those after it).
    static std::vector<double> heardTimes(const Case& c, const std::vector<Fix>& fixes) {
        std::vector<double> heard;
        FeedRandom random(c.faults.seed ^ 0x4EA4D1A7EULL);
        double last = 0.0;
        for (const Fix& f : fixes) {
            last = std::max(last, f.t + (c.hearingLagS > 0.0 ? random.uniform(0.0, c.hearingLagS) : 0.0));
            heard.push_back(last);
        }
        return heard;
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
        freshCase(c);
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
            const std::vector<double> heard = heardTimes(c, fixes);
            std::vector<Stream> streams{Stream{r, &fixes, c.hearingLagS > 0.0 ? &heard : nullptr}};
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
        // A stretch of jumping reports tells as little of where the aircraft
        // is as a pause of the feed: it holds, and then makes up the way.
        std::vector<std::pair<double, double>> silences = c.faults.pauses;
        if (c.faults.jumps) silences.emplace_back(c.faults.jumps->from, c.faults.jumps->seconds);
        // A stream of two reports half a minute or more apart, or a few
        // seconds and then nothing, never shows where the aircraft goes:
        // the program keeps a first report only until it falls due.
        judge("one object", ground_test::oneObject(w, !ground_test::creationDueS(fixes, 10.0)));
        // Half a second's measuring adds up to a knot.
        judge("pace", judgedTheOldWay("pace") ? ground_test::legacy::taxiPace(w, c.route, fixes, ceiling + 1.0)
                             : ground_test::taxiPace(w, c.route, ceiling + 1.0));
        if (endsOnGround) judge("stays down", ground_test::staysDown(w, fixes, 20.0));
        const ground_test::Truth truth(c.route);
        const bool rotorcraft = c.type.category == SizeCategory::Rotorcraft;
        if (judgedTheOldWay("nose along")) {
            if (!rotorcraft) judge("nose along", ground_test::legacy::noseAlong(w, 3.0, 30.0));
        } else {
            judge("nose along", ground_test::noseAlong(w, truth, !rotorcraft, 30.0, 35.0, silences));
        }
        // 20 s to settle: the stream's first standing report comes up to 15
        // s after the stop, and the aircraft comes to rest on its way to it.
        judge("stands", judgedTheOldWay("stands") ? ground_test::legacy::standsWithTheStream(w, c.route, fixes, ceiling, 20.0, 30.0, 45.0,
                                                                          c.pushedStandS, 30.0 + c.type.halfSpanM,
                                                                          silences)
                               : ground_test::standsWithTheStream(w, c.route, fixes, ceiling, 20.0, 30.0, 45.0,
                                                                  c.pushedStandS, 30.0 + c.type.halfSpanM, silences));
        if (c.endStand && endsOnGround) {
            if (judgedTheOldWay("parks"))
                judge("parks", ground_test::legacy::parksOn(w, fixes, standPoint(*c.endStand), 180.0, alikeStands(c, fixes)));
            else
                judge("parks", ground_test::parksOn(w, fixes, standPoint(*c.endStand), stand(*c.endStand).heading, 180.0));
        }
        judge("no circle", ground_test::noCircle(w, c.route, 330.0, 90.0));
        judge("created", ground_test::createdInTime(w, fixes, 10.0));
        judge("lifts off", ground_test::liftsOffInTime(w, c.route, fixes, 10.0, rotorcraft ? 0.0 : ceiling));
        judge("leaves", judgedTheOldWay("leaves") ? ground_test::legacy::leavesInTime(w, c.route, fixes, 12.0, 12.0)
                               : ground_test::leavesInTime(w, c.route, fixes, 12.0, 12.0));
        judge("keeps up", ground_test::keepsUp(w, c.route, fixes, silences, ceiling, 100.0, 300.0, 20.0, rotorcraft));
        if (c.dweller) {
            // The aircraft whose reports dwell at its spots stands where it
            // was created, one object, never racing between the spots.
            judge("dweller one object", ground_test::oneObject(dwelling));
            judge("dweller pace", ground_test::taxiPace(dwelling, c.route, 31.0));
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
            fmt::print("t={:g} {}{} roll {} ground {} alt {:.0f} hdg {:.0f} N {:.1f} E {:.1f}  stream N {:.1f} E {:.1f}\n",
                       p.tick / 100.0, gf_phaseName(p.phase), p.reversing ? " rev" : "", p.roll, p.onGround, p.altitudeFt - kFieldElevationFt,
                       p.heading * kRadToDeg, (p.at.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                       gf_lonDifference(engine_test::kFieldLon, p.at.lon) * gf_metresPerDegreeLon(p.at.lat),
                       (stream.lat - engine_test::kFieldLat) * kMetresPerDegreeLat,
                       gf_lonDifference(engine_test::kFieldLon, stream.lon) * gf_metresPerDegreeLon(stream.lat));
        }
    }
};

// Every case drawn keeps every property; the failing ones are printed with
// their seeds and cases, and a summary counts them by property.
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
    int failed = 0, cases = 0;
    std::map<std::string, std::vector<std::string>> byProperty;
    for (const std::uint64_t seed : seeds) {
        std::vector<Case> drawn{drawCase(seed)};
        if (ground_draws::strict())
            if (std::optional<Case> added = ground_draws::drawAddedCase(seed)) drawn.push_back(std::move(*added));
        for (const Case& c : drawn) {
            ++cases;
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
                byProperty[f.property].push_back(fmt::format("{}{}", seed, c.tag));
            }
            if (everyFailure || failed <= kMostPrintedCases) fmt::print("{}\n", report);
        }
    }
    std::string summary = fmt::format("{} of {} cases failed", failed, cases);
    for (const auto& [property, failing] : byProperty) {
        summary += fmt::format("\n  {}: {} (seeds", property, failing.size());
        for (std::size_t k = 0; k < std::min<std::size_t>(failing.size(), 30); ++k) summary += fmt::format(" {}", failing[k]);
        summary += failing.size() > 30 ? " ...)" : ")";
    }
    if (cases > 1) fmt::print("ran: {}\n", summary);
    EXPECT_EQ(failed, 0) << summary;
}

INSTANTIATE_TEST_SUITE_P(Part, RandomGroundFlights, ::testing::Range(0, kParts));

}  // namespace
