#pragma once

#include <atomic>
#include <memory>
#include <utility>

// A value that one thread replaces while others read it: each reader gets a
// whole copy of one version, never a half-written one. Meant for texts and
// lists, whose copies share their data.
template <class T>
class SharedValue {
public:
    SharedValue()
        : value_(std::make_shared<const T>())
    {
    }
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    T get() const { return *value_.load(std::memory_order_acquire); }
    void set(T value) { value_.store(std::make_shared<const T>(std::move(value)), std::memory_order_release); }

private:
    std::atomic<std::shared_ptr<const T>> value_;
};
