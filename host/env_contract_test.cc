// What host/env.h promises of every host's files, one case at a time, on
// each Env the tree has: each host's test instantiates EnvContract.
#include "host/env_contract.h"

#include <gtest/gtest.h>

#include <string>

#include "host/fake/recording_judge.h"
#include "output/opening.h"

namespace qvd4ren::testing {

// Judging is reset first, because cases check g_judged by its size and index from the start. The
// count of open files is taken only once the host is made, so that whatever the host itself keeps
// open is part of the number TearDown compares with.
void EnvContract::SetUp() {
  ResetJudging();
  host_ = GetParam().make();
  open_before_ = host_->OpenFiles();
}

void EnvContract::TearDown() {
  // GoogleTest calls TearDown even when SetUp threw, and then the host may not have been made.
  if (host_ == nullptr) return;
  // Every case closes what it opens, and a refusal opens nothing.
  EXPECT_EQ(host_->OpenFiles(), open_before_);
  // Misuse turns into failures of its own, so a case can fail here although all its expectations
  // held. It has to be read before the host is destroyed.
  for (const std::string& what : host_->Misuse()) ADD_FAILURE() << what;
  host_.reset();
  ResetJudging();
}

namespace {

// A case that needs what the host cannot have shows as skipped, with why.
#define SKIP_WITHOUT(feature)                                      \
  if (const std::string why = host().Lacks(feature); !why.empty()) \
  GTEST_SKIP() << why

// Both names are in capitals and fit DOS's 8.3 form, so one table of cases serves every host; a
// DOS would fold small letters to capitals anyway.
constexpr const char* kName = "WELCOME.ANS";
constexpr const char* kTarget = "TARGET.TXT";

TEST_P(EnvContract, ConsoleAndErrorWritesReachTheirOwnStreams) {
  const ContractHost::Shown shown =
      host().Console("banner\r\n", "error\r\n", std::nullopt);
  EXPECT_TRUE(shown.taken);
  EXPECT_EQ(shown.output, "banner\r\n");
  EXPECT_EQ(shown.errors, "error\r\n");
}

TEST_P(EnvContract, AConsoleWriteSaysWhenNotEveryByteWasTaken) {
  SKIP_WITHOUT(Feature::kLimitedOutput);
  // Of the 8 bytes of the banner the output takes 3, so "ban" arrives and the call must answer
  // false.
  const ContractHost::Shown some = host().Console("banner\r\n", "", 3);
  EXPECT_FALSE(some.taken);
  EXPECT_EQ(some.output, "ban");
  // A limit of 0 is not the same as no limit, which is nullopt: nothing arrives, and the answer is
  // false again.
  const ContractHost::Shown none = host().Console("banner\r\n", "", 0);
  EXPECT_FALSE(none.taken);
  EXPECT_EQ(none.output, "");
}

TEST_P(EnvContract, AMissingFileIsNotFoundAndNothingIsMade) {
  EXPECT_EQ(env().OpenExisting(kName, Judging).fault, FileFault::kNotFound);
  // The judge is asked about things found, so with nothing at the name it must not be called at
  // all. The read after it shows that the failed open did not create the file.
  EXPECT_TRUE(g_judged.empty());
  EXPECT_EQ(host().Read(kName), std::nullopt);
}

TEST_P(EnvContract, AnExistingFileIsLeftAsItWasUntilItIsCutOrWritten) {
  host().Put(kName, "old screen");
  const OpenResult opened = env().OpenExisting(kName, Judging);
  ASSERT_EQ(opened.fault, FileFault::kNone);
  // Asserted rather than expected, as the lines after it index the first entry.
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kRegular);
  EXPECT_EQ(g_judged[0].names, 1U);
  EXPECT_FALSE(g_judged[0].read_only);
  // Read while the handle is still open, which shows that opening by itself cuts nothing.
  EXPECT_EQ(host().Read(kName), "old screen");
  // Without this cut the write below would only cover the first three bytes, and "old screen"
  // would end as "new screen" instead of "new".
  EXPECT_EQ(env().Truncate(opened.handle), FileFault::kNone);
  EXPECT_EQ(host().Read(kName), "");
  const WriteResult written = env().Write(opened.handle, "new");
  EXPECT_EQ(written.fault, FileFault::kNone);
  EXPECT_EQ(written.written, 3U);
  EXPECT_EQ(env().Close(opened.handle), FileFault::kNone);
  EXPECT_EQ(host().Read(kName), "new");
}

TEST_P(EnvContract, ACreatedFileIsEmptyAndHoldsWhatIsWritten) {
  const OpenResult created = env().CreateNew(kName, Judging);
  ASSERT_EQ(created.fault, FileFault::kNone);
  EXPECT_TRUE(g_judged.empty());  // nothing stood there to judge
  // The file exists and is empty as soon as it is created, not only after the first write or the
  // close.
  EXPECT_EQ(host().Read(kName), "");
  const WriteResult written = env().Write(created.handle, "screen");
  EXPECT_EQ(written.fault, FileFault::kNone);
  EXPECT_EQ(written.written, 6U);
  EXPECT_EQ(env().Close(created.handle), FileFault::kNone);
  EXPECT_EQ(host().Read(kName), "screen");
}

// As when another run made the file between the look and the create.
TEST_P(EnvContract, AnExclusiveCreateThatMeetsAFileChangesNothing) {
  SKIP_WITHOUT(Feature::kExclusiveCreate);
  host().Put(kName, "another run's");
  EXPECT_EQ(env().CreateNew(kName, Judging).fault, FileFault::kExists);
  EXPECT_EQ(host().Read(kName), "another run's");
  // A directory takes up the name just as a file does, and the fault is kExists for it too, not
  // kAccessDenied.
  host().PutDirectory("WELCOME.MSG");
  EXPECT_EQ(env().CreateNew("WELCOME.MSG", Judging).fault, FileFault::kExists);
}

TEST_P(EnvContract, AShortWriteIsAFullMediumAndSaysWhatItTook) {
  SKIP_WITHOUT(Feature::kLimitedSpace);
  const OpenResult created = env().CreateNew(kName, Judging);
  ASSERT_EQ(created.fault, FileFault::kNone);
  // The limit is set after the create, so that only the write can meet it.
  host().LeaveSpace(2);
  const std::string screen = "screen";
  const WriteResult written = env().Write(created.handle, screen);
  EXPECT_EQ(written.fault, FileFault::kMediumFull);
  // How much of the two free bytes a host uses is left to it; what counts is that it reports fewer
  // than 6. The last line then holds the report against the file: if 2 were taken, it must hold
  // "sc".
  EXPECT_LT(written.written, screen.size());
  EXPECT_EQ(env().Close(created.handle), FileFault::kNone);
  EXPECT_EQ(host().Read(kName), screen.substr(0, written.written));
}

TEST_P(EnvContract, ACloseLeavesTheHandleClosed) {
  const OpenResult created = env().CreateNew(kName, Judging);
  ASSERT_EQ(created.fault, FileFault::kNone);
  // One fewer open, where the host's can be counted.
  std::optional<std::size_t> after = host().OpenFiles();
  // A host that cannot count its files gives an empty value both times, which compares equal, so
  // there this case checks only the result of the close.
  if (after) --*after;
  EXPECT_EQ(env().Close(created.handle), FileFault::kNone);
  EXPECT_EQ(host().OpenFiles(), after);
}

TEST_P(EnvContract, AFailingCloseLeavesTheHandleClosedToo) {
  SKIP_WITHOUT(Feature::kFailingClose);
  const OpenResult created = env().CreateNew(kName, Judging);
  ASSERT_EQ(created.fault, FileFault::kNone);
  std::optional<std::size_t> after = host().OpenFiles();
  if (after) --*after;
  host().FailCloseOf(kName);
  // Which fault it is does not matter here. The count below shows that the handle is gone in spite
  // of it, so a caller must not close it a second time.
  EXPECT_NE(env().Close(created.handle), FileFault::kNone);
  EXPECT_EQ(host().OpenFiles(), after);
}

// Refused, for the facts shown: nothing is opened, nothing changed.
void ExpectRefusedUnopened(ContractHost& host, const char* name) {
  // The refusal holds for this one open. It is taken back at the end so that later opens in the
  // same case go through, while g_judged is left filled for the caller to inspect.
  g_verdict = FileFault::kAccessDenied;
  const std::optional<std::size_t> open = host.OpenFiles();
  EXPECT_EQ(host.env().OpenExisting(name, Judging).fault,
            FileFault::kAccessDenied);
  EXPECT_EQ(host.OpenFiles(), open);
  g_verdict = FileFault::kNone;
}

TEST_P(EnvContract, ADirectoryIsShownAsOne) {
  host().PutDirectory(kName);
  ExpectRefusedUnopened(host(), kName);
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kDirectory);
  // And the tool's own judge refuses it.
  EXPECT_EQ(env().OpenExisting(kName, JudgeExisting).fault,
            FileFault::kAccessDenied);
}

TEST_P(EnvContract, AFileWithASecondNameIsShownSo) {
  SKIP_WITHOUT(Feature::kSecondNames);
  host().Put(kTarget, "someone's");
  host().PutSecondName(kTarget, kName);
  // Opened by the name added second: the link count must be 2 whichever of the names is used.
  ExpectRefusedUnopened(host(), kName);
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kRegular);
  EXPECT_EQ(g_judged[0].names, 2U);
  EXPECT_EQ(host().Read(kTarget), "someone's");
}

// What tells the line writer whether two names are one file.
TEST_P(EnvContract, TwoFilesOpenAtOnceHaveTwoIds) {
  host().Put(kName, "one");
  host().Put(kTarget, "another");
  const OpenResult one = env().OpenExisting(kName, Judging);
  // Opened before the first is closed, since ids tell files apart only while both are open. On DOS
  // the id is the handle, and a closed handle's number may be given out again.
  const OpenResult another = env().OpenExisting(kTarget, Judging);
  ASSERT_EQ(one.fault, FileFault::kNone);
  ASSERT_EQ(another.fault, FileFault::kNone);
  EXPECT_FALSE(one.id == another.id);
  EXPECT_EQ(env().Close(another.handle), FileFault::kNone);
  EXPECT_EQ(env().Close(one.handle), FileFault::kNone);
}

TEST_P(EnvContract, AFileHasOneIdUnderEitherName) {
  SKIP_WITHOUT(Feature::kSecondNames);
  host().Put(kName, "one");
  host().PutSecondName(kName, "WELCOME.MSG");
  const OpenResult first = env().OpenExisting(kName, Judging);
  const OpenResult second = env().OpenExisting("WELCOME.MSG", Judging);
  ASSERT_EQ(first.fault, FileFault::kNone);
  ASSERT_EQ(second.fault, FileFault::kNone);
  // The opposite of the case above: two handles, but one file, so the ids must be equal.
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(env().Close(second.handle), FileFault::kNone);
  EXPECT_EQ(env().Close(first.handle), FileFault::kNone);
}

TEST_P(EnvContract, AReadOnlyFileIsShownSo) {
  host().Put(kName, "frozen");
  host().MakeReadOnly(kName);
  ExpectRefusedUnopened(host(), kName);
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_TRUE(g_judged[0].read_only);
  EXPECT_EQ(env().OpenExisting(kName, JudgeExisting).fault,
            FileFault::kAccessDenied);
  EXPECT_EQ(host().Read(kName), "frozen");
}

TEST_P(EnvContract, ALinkIsShownAsALinkAndFollowedOnlyAsTheJudgeSays) {
  SKIP_WITHOUT(Feature::kLinks);
  host().Put(kTarget, "old");
  host().PutLink(kName, kTarget);
  ExpectRefusedUnopened(host(), kName);
  // One entry only: the refusal falls on the link itself, and the file behind it is not even
  // looked at.
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kLink);
  EXPECT_EQ(host().Read(kTarget), "old");
  // Let be, the file it names is the one opened.
  g_judged.clear();
  const OpenResult opened = env().OpenExisting(kName, Judging);
  ASSERT_EQ(opened.fault, FileFault::kNone);
  // The order matters: first the link, then what it leads to, each with a judgement of its own.
  // Bytes written through the link's name must then turn up in the target.
  ASSERT_EQ(g_judged.size(), 2U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kLink);
  EXPECT_EQ(g_judged[1].kind, FileFacts::Kind::kRegular);
  EXPECT_EQ(env().Write(opened.handle, "new").fault, FileFault::kNone);
  EXPECT_EQ(env().Close(opened.handle), FileFault::kNone);
  EXPECT_EQ(host().Read(kTarget), "new");
}

}  // namespace
}  // namespace qvd4ren::testing
