#pragma once

// Ways a simulated locator can misbehave. The defaults give a well-behaved
// locator.
struct SimFaults
{
    bool silent = false;         // answers nothing
    int silentFirst = 0;         // ignores the first N requests, then answers
    bool wrongFirstByte = false; // every reply starts with a code the tool does not expect
    int splitGapMs = -1;         // -1: replies in one piece; else two halves this far apart
    int statusByte = -1;         // -1: real status; else password replies end with this byte
    int truncateReadTo = -1;     // -1: full read reply; else cut to this many bytes
    int oversizeBytes = 0;       // extra bytes (0xEE) after every reply
    int replyDelayMs = 0;        // time between a complete request and its reply
    bool vanishMidReply = false; // sends the first half of the next reply, then unplugs
    bool corruptStore = false;   // a write stores mmsi + 1 and still answers 75 40
};
