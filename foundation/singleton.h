// The one object of a class, recorded in a static pointer; a second one is a
// program fault.
#pragma once

#include "foundation/log.h"

template <class T>
class Singleton {
public:
    Singleton() {
        if (instance_) fatal_error(u"Singleton::Singleton()", u"Singleton is already instantiated");
        instance_ = this;  // T is not built yet: cast when asked
    }
    ~Singleton() { instance_ = nullptr; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The object, or nullptr while there is none.
    static T* instance() { return static_cast<T*>(instance_); }

private:
    static inline Singleton* instance_ = nullptr;
};
