#pragma once

// Sizes of what travels to and from the locator, in bytes.
namespace WireSize {

constexpr int kRecordOffset = 2;                    // the code and the length byte come first
constexpr int kRecord = 42;                         // the record of AIS static data
constexpr int kReadReply = kRecordOffset + kRecord; // 25 40 and the record
constexpr int kFrame = 66;                          // 55 40, the record and 22 bytes FF

} // namespace WireSize
