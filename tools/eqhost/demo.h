#pragma once
// "eqhost demo": a sale end to end, shown step by step with the time each step took.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace eqhost {

// Runs named steps in order, printing each with its outcome and time, and stops at the first
// step that fails. A step answers a short note to print, or throws to fail.
class DemoStepRunner {
 public:
  using Step = std::function<std::string()>;

  explicit DemoStepRunner(std::ostream& out) : out_(out) {}

  void Add(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }
  // True when every step succeeded.
  bool Run();
  std::chrono::milliseconds Total() const { return total_; }

 private:
  struct Named {
    std::string name;
    Step step;
  };

  std::ostream& out_;
  std::vector<Named> steps_;
  std::chrono::milliseconds total_{0};
};

// The steps of the demo, in order.
const std::vector<std::string>& DemoStepNames();

// The demo's exit status: 0 only when every step succeeded.
int RunDemo(std::ostream& out, std::ostream& err);

}  // namespace eqhost
