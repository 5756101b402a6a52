#ifndef QVD4REN_HOST_ENV_CONTRACT_H_
#define QVD4REN_HOST_ENV_CONTRACT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/env.h"
#include "tests/case_name.h"

// The cases of env.h's contract, one table for every Env
// (env_contract_test.cc):
// each host's test gives the table its host, as a ContractHost, and
// instantiates EnvContract on it. A case that needs what a host cannot have
// skips there, with the reason.
namespace qvd4ren::testing {

// Something a case needs that not every host has.
enum class Feature {
  kLinks,            // symbolic links at a name
  kSecondNames,      // a file with two names
  kExclusiveCreate,  // a create that fails on a file already there
  kLimitedSpace,     // a medium that can be made to take only so much
  kFailingClose,     // a close that can be made to fail
  kLimitedOutput,    // a standard output that can be made to take only so much
};

// A host under the contract: its Env, in a current directory that was empty
// when the case began, and the means to make what a case starts from, as
// another program would.
class ContractHost {
 public:
  virtual ~ContractHost() = default;

  virtual Env& env() = 0;

  // Why this host cannot have `feature`; empty when it can.
  [[nodiscard]] virtual std::string Lacks(Feature feature) const = 0;

  // A plain file `name` holding `bytes`.
  virtual void Put(const std::string& name, const std::string& bytes) = 0;
  // The bytes of the file `name`; none when nothing stands there.
  virtual std::optional<std::string> Read(const std::string& name) = 0;
  virtual void PutDirectory(const std::string& name) = 0;
  // Marked as writable by nobody.
  virtual void MakeReadOnly(const std::string& name) = 0;
  // `second` made another name of the file `name` (kSecondNames).
  virtual void PutSecondName(const std::string& name,
                             const std::string& second) = 0;
  // A symbolic link `name` to `target`, a name beside it (kLinks).
  virtual void PutLink(const std::string& name, const std::string& target) = 0;
  // From now on the medium takes `bytes` more of data (kLimitedSpace).
  virtual void LeaveSpace(std::size_t bytes) = 0;
  // The next close of the file `name` fails (kFailingClose).
  virtual void FailCloseOf(const std::string& name) = 0;

  // What standard output and standard error received of `output`, passed
  // through ConsoleWrite, and of `errors`, through ErrorWrite, with a
  // standard output that takes `takes` bytes at most where given
  // (kLimitedOutput); and what ConsoleWrite said.
  struct Shown {
    bool taken = false;
    std::string output;
    std::string errors;
  };
  virtual Shown Console(std::string_view output, std::string_view errors,
                        std::optional<std::size_t> takes) = 0;

  // Files the host has open now; none where that cannot be counted.
  virtual std::optional<std::size_t> OpenFiles() = 0;
  // What the double below the host was asked that a system would refuse
  // as a fault of the caller; empty for a real system.
  virtual std::vector<std::string> Misuse() = 0;
};

struct HostUnderContract {
  const char* name;  // a plain word, for the cases' names
  std::unique_ptr<ContractHost> (*make)();
};

inline void PrintTo(const HostUnderContract& host, std::ostream* out) {
  *out << host.name;
}

class EnvContract : public ::testing::TestWithParam<HostUnderContract> {
 protected:
  void SetUp() override;
  void TearDown() override;

  ContractHost& host() { return *host_; }
  Env& env() { return host_->env(); }

 private:
  std::unique_ptr<ContractHost> host_;
  std::optional<std::size_t> open_before_;
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_HOST_ENV_CONTRACT_H_
