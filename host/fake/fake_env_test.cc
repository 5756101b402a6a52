/*
 * Runs the shared host contract on FakeEnv, through an adapter that turns each request of the
 * suite into a change of the fake's maps. A separate test checks that a closed handle is answered
 * with an exception, which the adapter does not report to the suite.
 */
#include "host/fake/fake_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/env_contract.h"

namespace qvd4ren {
namespace {

using testing::ContractHost;
using testing::EnvContract;
using testing::Feature;

// Owns the fake. Tests give bare names, and Path adds the directory so that they match the keys
// FakeEnv looks up.
class FakeHost : public ContractHost {
 public:
  Env& env() override { return env_; }
  [[nodiscard]] std::string Lacks(Feature /*feature*/) const override {
    return {};
  }
  void Put(const std::string& name, const std::string& bytes) override {
    env_.files[Path(name)] = bytes;
  }
  std::optional<std::string> Read(const std::string& name) override {
    // Reads through a second name, but does not follow links: a link's own name reads as missing.
    const auto found = env_.files.find(env_.FileNamed(Path(name)));
    if (found == env_.files.end()) return std::nullopt;
    return found->second;
  }
  void PutDirectory(const std::string& name) override {
    // The empty entry is needed: without it an open answers kNotFound before the directory's facts
    // are judged.
    env_.files[Path(name)];
    env_.facts[Path(name)] = {.kind = FileFacts::Kind::kDirectory};
  }
  void MakeReadOnly(const std::string& name) override {
    // Changes one field, so facts set earlier, as by PutDirectory, stay.
    env_.facts[Path(name)].read_only = true;
  }
  void PutSecondName(const std::string& name,
                     const std::string& second) override {
    // Keyed by the new name, which leads to the file's first name.
    env_.second_names[Path(second)] = Path(name);
  }
  void PutLink(const std::string& name, const std::string& target) override {
    env_.links[Path(name)] = Path(target);
  }
  void LeaveSpace(std::size_t bytes) override { env_.free_bytes = bytes; }
  void FailCloseOf(const std::string& name) override {
    env_.close_fault[Path(name)] = FileFault::kDeviceError;
  }
  Shown Console(std::string_view output, std::string_view errors,
                std::optional<std::size_t> takes) override {
    env_.console.clear();
    env_.errors.clear();
    // The limit holds for this call and is lifted below, so later output is not cut short.
    env_.console_free_bytes = takes;
    const bool taken = env_.ConsoleWrite(output);
    env_.ErrorWrite(errors);
    env_.console_free_bytes.reset();
    return {taken, env_.console, env_.errors};
  }
  std::optional<std::size_t> OpenFiles() override {
    return env_.open_handles();
  }
  // A misuse throws (FakeEnv::Misuse).
  std::vector<std::string> Misuse() override { return {}; }

 private:
  static std::string Path(const std::string& name) {
    return FakeEnv::PathOf(name);
  }

  FakeEnv env_;
};

INSTANTIATE_TEST_SUITE_P(Host, EnvContract,
                         ::testing::Values(testing::HostUnderContract{
                             "FakeEnv",
                             []() -> std::unique_ptr<ContractHost> {
                               // A new host for each call, so no files or faults pass between
                               // tests.
                               return std::make_unique<FakeHost>();
                             }}),
                         testing::CaseName());

TEST(FakeEnv, AWriteOrCloseThroughAClosedHandleIsFlagged) {
  FakeEnv env;
  // A null judge will do: no link stands at this name, and a create judges nothing else.
  const OpenResult created = env.CreateNew("WELCOME.ANS", nullptr);
  ASSERT_EQ(created.fault, FileFault::kNone);
  EXPECT_EQ(env.Close(created.handle), FileFault::kNone);
  // Handle numbers only go up, so the closed one cannot have come to name another file.
  EXPECT_THROW((void)env.Write(created.handle, "late"), FakeEnv::Misuse);
  EXPECT_THROW((void)env.Truncate(created.handle), FakeEnv::Misuse);
  EXPECT_THROW((void)env.Close(created.handle), FakeEnv::Misuse);
}

}  // namespace
}  // namespace qvd4ren
