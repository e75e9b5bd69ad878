/*
 * Stands in for a native class and lets a test script its behaviour. SetResult and Fail set up
 * what a method does, CallStatic records the call and then throws or answers, and Calls returns a
 * copy of the record. One mutex guards all of it, so calls may come from a thread other than the
 * test's.
 */
#pragma once
// A native class for tests: records every call (method and arguments), answers with programmed
// results, and fails the methods it is told to fail.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/native/native_class.h"

namespace testing_support {

class RecordingNativeClass : public engine::NativeClassImpl {
 public:
  struct Call {
    std::string method;
    std::vector<engine::NativeArg> args;
  };

  engine::NativeResult CallStatic(const std::string& method, const std::vector<engine::NativeArg>& args) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({method, args});
    // Recorded before the throw, so failed calls show up in Calls too. Failure also wins over a
    // programmed result.
    if (failing_.count(method)) throw engine::NativeCallError("method " + method + " failed");
    auto it = results_.find(method);
    // A method with no programmed result answers with a default NativeResult.
    return it == results_.end() ? engine::NativeResult{} : it->second;
  }

  void SetResult(const std::string& method, engine::NativeResult result) {
    std::lock_guard lock(mutex_);
    results_[method] = std::move(result);
  }
  void Fail(const std::string& method, bool fail = true) {
    std::lock_guard lock(mutex_);
    if (fail)
      failing_.insert(method);
    else
      failing_.erase(method);
  }
  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<std::string, engine::NativeResult> results_;
  std::set<std::string> failing_;
};

}  // namespace testing_support
