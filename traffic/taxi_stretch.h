// The way a taxiing aircraft goes, read from a stretch of its stream longer
// than the feed's noise rather than from each report: a surface feed puts
// positions on a coarse grid with metres of noise, so that reports a few
// metres apart (a slow taxi, a queue creeping on) point every which way.
#pragma once

#include <optional>

#include "traffic/aircraft_records.h"

// Pulls the samples queued between a stretch's ends onto the line between
// them, in order along it, where they lie within the feed's noise of it; the
// stretch ends at the newest sample and starts at the last one (or the
// aircraft) at least a stretch's length back. Only for an aircraft taxiing
// on its own (no roll, no push), and only samples of the stream's reports.
void gf_smoothTheTaxiStretch(LiveAc& aircraft);

// The way (radians) from the front sample to the first queued sample on
// the ground a stretch's length or more away from it; none when none is.
std::optional<double> gf_stretchWayRad(const LiveAc& aircraft);

// A taxiing aircraft's leg (or a roll-out's down to a taxi's pace, to a
// report well aside) to its front sample shorter than the feed's noise, or
// shorter than a stretch where the way to it is the noise as much as a
// move: while `creeping` (slower than 1 m/s), where the sample's field
// shows a creep and the leg turns well aside, or where the report turns
// the nose well aside or back while the stream goes on past it ahead of the
// nose, or where it goes tail first and the leg turns its tail well
// aside. The stream goes on after it (or its field shows it moving on). The
// aircraft then goes along its nose (its tail, towed tail first; never the
// other way), and turns only to the way a stretch on shows (`aheadRad`:
// from where it is to the first queued sample a stretch's length or more
// away; none: it keeps its nose).
struct ShortLeg {
    std::optional<double> aheadRad;
};
std::optional<ShortLeg> gf_shortTaxiLeg(const LiveAc& aircraft, bool creeping);

// Whether the sample on the ground lies a stretch or more from the aircraft:
// the way there is the stream's, however slowly the aircraft goes it.
bool gf_aStretchAway(const LiveAc& aircraft, const PosSample& sample);

// Whether the front sample is where the stream comes to rest (the last
// queued, or one it stands at after), farther from the aircraft than the
// feed's noise: the way there is the stream's too.
bool gf_restsBeyondTheNoise(const LiveAc& aircraft);

// Whether the stream is towed tail first, read over a stretch rather than
// from one report: from the aircraft to the first report queued on the
// ground a stretch's length or more off, the way lies more than `leadsRad`
// off the heading fields of most of that report and the two after it (a
// stale field held from before a turn is outvoted); `noseRad`: the stream's
// nose there, as most fields show it; `wayRad`: that way. None where fewer
// than two reports lie a stretch off or more, or where one of those read
// lacks the field (the fields there are stale ones, held from where it
// stood) or shows the stream standing (the way there is the aircraft's
// offset from where it stands).
struct StretchNose {
    bool tailLeads = false;
    double noseRad = 0.0, wayRad = 0.0;
};
std::optional<StretchNose> gf_noseOverAStretch(const LiveAc& aircraft, double leadsRad);

// Whether two samples on the ground lie so near each other that the way
// from one to the other is the feed's noise.
bool gf_withinTheNoise(const PosSample& a, const PosSample& b);

// Whether the aircraft's leg to its front sample is shorter than a stretch.
bool gf_legWithinAStretch(const LiveAc& aircraft);

// Whether two samples on the ground lie nearer each other than a stretch:
// the way between them is off by as much as the feed's noise makes it.
bool gf_withinAStretch(const PosSample& a, const PosSample& b);
