#include "host/dos/dos_errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "output/file_errors.h"

namespace qvd4ren::dos {
namespace {

// The run error each DOS error code gives, by host call: opening an
// existing file, creating one, writing, closing. 0 for a file that is not
// there when opened, which is then created.
struct Row {
  std::uint16_t code;
  std::array<int, 4> errors;
};

constexpr int kCreated = 0;

// Every code DOS, its networks and MSCDEX give for a file operation that
// is not "anything else" (see OtherCodes).
constexpr Row kRows[] = {
    {0x02, {kCreated, 67, 75, 75}},  // file not found
    {0x03, {76, 76, 75, 75}},        // path not found
    {0x04, {67, 67, 75, 75}},        // too many open files
    {0x05, {75, 75, 75, 75}},        // access denied
    {0x0F, {68, 68, 68, 68}},        // invalid drive
    {0x13, {70, 70, 70, 70}},        // write-protected
    {0x14, {68, 68, 68, 68}},        // unknown unit
    {0x15, {71, 71, 71, 71}},        // drive not ready
    {0x16, {57, 57, 57, 57}},        // unknown command
    {0x17, {72, 72, 72, 72}},        // CRC error
    {0x18, {57, 57, 57, 57}},        // bad request length
    {0x19, {72, 72, 72, 72}},        // seek error
    {0x1A, {72, 72, 72, 72}},        // unknown media type
    {0x1B, {72, 72, 72, 72}},        // sector not found
    {0x1C, {57, 57, 57, 57}},        // printer out of paper
    {0x1D, {25, 25, 25, 25}},        // write fault
    {0x1E, {57, 57, 57, 57}},        // read fault
    {0x1F, {57, 57, 57, 57}},        // general failure
    {0x20, {70, 70, 70, 70}},        // sharing violation
    {0x21, {70, 70, 70, 70}},        // lock violation
    {0x22, {71, 71, 71, 71}},        // invalid disk change
    {0x27, {67, 67, 61, 61}},        // insufficient disk space
    {0x33, {68, 68, 68, 68}},        // remote computer not listening
    {0x35, {68, 68, 68, 68}},        // network path not found
    {0x36, {71, 71, 71, 71}},        // network busy
    {0x37, {68, 68, 68, 68}},        // network device gone
    {0x39, {57, 57, 57, 57}},        // network adapter hardware error
    {0x3A, {57, 57, 57, 57}},        // incorrect network response
    {0x3B, {57, 57, 57, 57}},        // unexpected network error
    {0x3C, {57, 57, 57, 57}},        // incompatible remote adapter
    {0x40, {68, 68, 68, 68}},        // network name deleted
    {0x41, {75, 75, 75, 75}},        // network access denied
    {0x42, {68, 68, 68, 68}},        // network device type incorrect
    {0x43, {68, 68, 68, 68}},        // network name not found
    {0x46, {71, 71, 71, 71}},        // network paused
    {0x48, {71, 71, 71, 71}},        // network redirection paused
    {0x4A, {75, 75, 75, 75}},        // account expired
    {0x4B, {75, 75, 75, 75}},        // password expired
    {0x4C, {75, 75, 75, 75}},        // login not allowed now
    {0x4D, {67, 67, 61, 61}},        // network disk limit exceeded
    {0x4E, {75, 75, 75, 75}},        // not logged in
    {0x50, {75, 75, 75, 75}},        // file exists (and never came free)
    {0x52, {67, 67, 75, 75}},        // cannot make directory entry
    {0x53, {57, 57, 57, 57}},        // failed through int 24h
    {0x56, {75, 75, 75, 75}},        // invalid password
    {0x58, {25, 25, 25, 25}},        // network write fault
    {0x64, {57, 57, 57, 57}},        // CD-ROM unknown error
    {0x65, {71, 71, 71, 71}},        // CD-ROM not ready
    {0x67, {72, 72, 72, 72}},        // not a CD-ROM format
    {0x68, {71, 71, 71, 71}},        // CD-ROM door open
};

constexpr HostCall kCalls[] = {HostCall::kOpenExisting, HostCall::kCreate,
                               HostCall::kWrite, HostCall::kClose};
constexpr FileOperation kOperations[] = {
    FileOperation::kOpen, FileOperation::kCreate, FileOperation::kWriteOut,
    FileOperation::kClose};

int RunError(std::size_t call, std::uint16_t code) {
  const FileFault fault = FaultFromDosError(kCalls[call], code);
  if (fault == FileFault::kNotFound) return kCreated;
  return FileErrorNumber(kOperations[call], fault);
}

TEST(DosErrors, EachCodeGivesItsRunError) {
  for (const Row& row : kRows) {
    for (std::size_t call = 0; call < 4; ++call) {
      EXPECT_EQ(RunError(call, row.code), row.errors[call])
          << "code " << row.code << ", call " << call;
    }
  }
}

TEST(DosErrors, EveryOtherCodeFailsTheCallInTheGeneralWay) {
  std::set<std::uint16_t> listed;
  for (const Row& row : kRows) listed.insert(row.code);
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const auto dos_code = static_cast<std::uint16_t>(code);
    if (listed.count(dos_code) != 0) continue;
    ASSERT_EQ(RunError(0, dos_code), 67) << code;  // Too many files
    ASSERT_EQ(RunError(1, dos_code), 67) << code;
    ASSERT_EQ(RunError(2, dos_code), 75) << code;  // Path/File access error
    ASSERT_EQ(RunError(3, dos_code), 75) << code;
  }
}

TEST(DosErrors, ARefusedCreateWithTheNameStillFreeIsAFullDirectory) {
  EXPECT_EQ(CreateFault(0x05, false), FileFault::kNoDirectoryEntry);
  EXPECT_EQ(CreateFault(0x05, true), FileFault::kAccessDenied);
  EXPECT_EQ(CreateFault(0x03, true), FileFault::kPathNotFound);
  EXPECT_EQ(CreateFault(0x15, true), FileFault::kNotReady);
}

// Create new (5Bh) on a file that another node made a moment ago, on a
// network drive, is told apart from a refusal: the tool then opens it.
TEST(DosErrors, AFileMadeMeanwhileIsThereRatherThanRefused) {
  EXPECT_EQ(CreateFault(0x50, true), FileFault::kExists);
  EXPECT_EQ(FaultFromDosError(HostCall::kCreate, 0x50), FileFault::kExists);
}

TEST(DosErrors, CriticalErrorsAreTheirExtendedErrors) {
  struct Case {
    std::uint8_t critical;
    int write_error;
  };
  for (const Case c : {Case{0x00, 70},     // write-protected
                       Case{0x01, 68},     // unknown unit
                       Case{0x02, 71},     // not ready
                       Case{0x04, 72},     // CRC error
                       Case{0x07, 72},     // unknown media
                       Case{0x0A, 25},     // write fault
                       Case{0x0B, 57},     // read fault
                       Case{0x0C, 57},     // general failure
                       Case{0x0D, 70},     // sharing violation
                       Case{0x0F, 71},     // invalid disk change
                       Case{0x14, 61}}) {  // insufficient disk space
    EXPECT_EQ(RunError(2, CriticalErrorCode(c.critical)), c.write_error)
        << int{c.critical};
  }
}

}  // namespace
}  // namespace qvd4ren::dos
