/*
 * Compares the thread id taken at construction with the running thread's; the text for a refused
 * call prints both, the running thread first.
 */
#include "platform/automation/apartment.h"

#include <sstream>

namespace automation {

Apartment::Apartment() noexcept : home_(std::this_thread::get_id()) {}

bool Apartment::IsCurrentThread() const noexcept { return std::this_thread::get_id() == home_; }

std::string Apartment::ForeignCallText() const {
  std::ostringstream text;
  text << "поток " << std::this_thread::get_id() << ", объект создан в потоке " << home_;
  return text.str();
}

}  // namespace automation
