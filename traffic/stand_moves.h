// Reaching and leaving a stand: the samples of a push-back and of a
// pull-out, the arrival of an aircraft that drove onto its stand, and the
// cargo learning of the stand it stands on. Traffic thread.
#pragma once

#include "traffic/aircraft_records.h"

// The aircraft stands on its stand (cargo learning of the stand).
void lf_placeAtStand(LiveAc& aircraft);
// An aircraft driving to its stand has run out of samples.
void lf_towedParks(LiveAc& aircraft);
// A parked aircraft leaves backwards: straight back 2.5 stand radii, then
// (when the stream tells the side) a quarter turn.
void lf_startPushBack(LiveAc& aircraft);
// A pushing aircraft whose stream shows its nose come round at the end of
// its push (a report's heading field) pushes no farther back from the stand
// than that report lies (its own push runs a length of its own).
void lf_pushNoFartherThan(LiveAc& aircraft, const PosSample& heard);
// A pushed-back aircraft whose stream shows its nose come round at the end
// of its push (the heading field of a report heard) turns so too, its tail
// going on round to the side: a push once more, a quarter turn or so. False
// where the report shows no such turn, or the push turned already.
bool lf_turnAtThePushsEnd(LiveAc& aircraft, const PosSample& heard);
// A parked aircraft leaves forwards: two of its radii ahead of the stand.
void lf_pullOut(LiveAc& aircraft);
// A helicopter leaves its pad as its stream does, hover-taxiing or lifting
// off with the stream's samples: it needs no room to pull out or push back.
void lf_offThePad(LiveAc& aircraft);
