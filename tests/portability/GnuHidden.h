// Read before every source of the portability check (clang -include): the standard C++
// headers first, since libstdc++ itself needs glibc's GNU declarations; then glibc is
// told to declare nothing GNU-only from here on, so that a call or a flag only Linux
// has (O_TMPFILE, AT_EMPTY_PATH, mremap) fails to compile unless it stands behind a
// check. What POSIX and the BSDs share (flock, MAP_ANONYMOUS, madvise) stays declared,
// as it is on macOS and the BSDs.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#undef _GNU_SOURCE
#undef __USE_GNU
#undef __USE_LARGEFILE64
#undef __USE_DYNAMIC_STACK_SIZE
