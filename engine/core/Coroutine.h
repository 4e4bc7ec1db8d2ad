#pragma once

// The coroutine library types under one name for every toolchain. The
// browser build's standard library (libc++ 13) has them only in
// <experimental/coroutine>, where clang 14 also looks for them; elsewhere
// they come from <coroutine>. Code names them engine::coro::…, never
// std::… directly.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "no coroutine support in this standard library"
#endif
