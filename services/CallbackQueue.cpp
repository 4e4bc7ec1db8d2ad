#include "services/CallbackQueue.h"

#include <algorithm>
#include <utility>

namespace services {

void CallbackQueue::Post(int updates, std::function<void()> fn) {
  items_.push_back({std::max(updates, 1), std::move(fn)});
}

void CallbackQueue::RunDueItems() {
  // Take the due ones out before calling any: the callbacks may post.
  std::vector<std::function<void()>> due;
  for (auto& item : items_)
    if (--item.updatesLeft <= 0) due.push_back(std::move(item.fn));
  std::erase_if(items_, [](const Item& item) { return item.updatesLeft <= 0; });
  for (auto& fn : due)
    if (fn) fn();
}

}  // namespace services
