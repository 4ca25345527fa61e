#include "audio/recording_queue.h"

#include "foundation/log.h"
#include "platform/system/memory_status.h"

namespace audio {

namespace {
uint64_t device_available_phys() {
    ce::MEMORYSTATUS status{};
    status.dwLength = sizeof(status);
    ce::GlobalMemoryStatus(&status);
    return status.dwAvailPhys;
}
}  // namespace

ActiveBuffer::ActiveBuffer(std::function<uint64_t()> available_phys)
    : available_phys_(available_phys ? std::move(available_phys) : device_available_phys) {
    start();
}

ActiveBuffer::~ActiveBuffer() {
    request_stop();
    wake_.set();
    join();
}

void ActiveBuffer::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (!enabled_) return;
    if (queued_bytes_ > kMaxQueuedBytes) {
        enabled_ = false;
        get_log() << "ActiveBuffer::invalid1 size=" << int(queued_bytes_) << "\n";
        return;
    }
    const uint64_t avail = available_phys_();
    if (avail < kMinAvailablePhys) {
        enabled_ = false;
        get_log() << "ActiveBuffer::invalid2 status.dwAvailPhys=" << long(avail) << "\n";
        return;
    }
    list_.push_back(buffer);
    queued_bytes_ += buffer.length();
    wake_.set();
}

AudioBuffer ActiveBuffer::get_data(int32_t) {
    return AudioBuffer::empty();
}

bool ActiveBuffer::is_valid() {
    Lock lock(Consumer::lock());
    return enabled_;
}

int32_t ActiveBuffer::queued_bytes() {
    Lock lock(Consumer::lock());
    return queued_bytes_;
}

int32_t ActiveBuffer::queued_count() {
    Lock lock(Consumer::lock());
    return int32_t(list_.size()) + (in_flight_ ? 1 : 0);
}

void ActiveBuffer::reset() {
    Lock lock(Consumer::lock());
    enabled_ = true;
    list_.clear();
    queued_bytes_ = 0;
}

void ActiveBuffer::run() {
    while (!stop_requested()) {
        AudioBuffer next;
        bool got = false;
        {
            Lock lock(Consumer::lock());
            if (!list_.empty()) {
                next = list_.front();
                list_.pop_front();
                queued_bytes_ -= next.length();
                in_flight_ = true;
                got = true;
            }
        }
        if (!got) {
            // Auto-reset event: a buffer appended after the check above has
            // already set it, so this wait returns at once.
            wake_.wait();
            continue;
        }
        push_to_sink(this, next);
        Lock lock(Consumer::lock());
        in_flight_ = false;
    }
}

}  // namespace audio
