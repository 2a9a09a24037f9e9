#pragma once

// Sizes of what travels to and from the locator, in bytes.
namespace WireSize {

constexpr int RecordOffset = 2;                   // the code and the length byte come first
constexpr int Record = 42;                        // the record of AIS static data
constexpr int ReadReply = RecordOffset + Record;  // 25 40 and the record
constexpr int Frame = 66;                         // 55 40, the record and 22 bytes FF

} // namespace WireSize
