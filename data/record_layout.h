#pragma once
// Where each field lies in the bytes of the three records (little-endian, the description
// first as a length byte and 20 characters). The record types encode and decode through
// these; passes over whole files read single fields straight from a block of records.
#include <cstddef>

namespace data {

namespace check_layout {  // TCheckRec, 44 bytes
constexpr std::size_t kYear = 21;
constexpr std::size_t kMonth = 23;
constexpr std::size_t kDay = 25;
constexpr std::size_t kType = 27;
constexpr std::size_t kCheckNum = 29;
constexpr std::size_t kAmount = 31;
constexpr std::size_t kBalance = 37;
constexpr std::size_t kPaid = 43;
}  // namespace check_layout

namespace card_trans_layout {  // TCardTransRec, 43 bytes
constexpr std::size_t kYear = 21;
constexpr std::size_t kMonth = 23;
constexpr std::size_t kDay = 25;
constexpr std::size_t kCardNo = 27;
constexpr std::size_t kType = 29;
constexpr std::size_t kAmount = 31;
constexpr std::size_t kRunning = 37;
}  // namespace card_trans_layout

namespace card_layout {  // TCardRec, 48 bytes
constexpr std::size_t kBankName = 21;
constexpr std::size_t kLimit = 42;
}  // namespace card_layout

}  // namespace data
