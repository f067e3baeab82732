#include "platform/ProgramThread.h"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace platform {

// Every field under the list's lock.
struct ProgramThread::Record {
    pthread_t handle{};
    std::string name;
    bool released = false;
    // Set once the body has returned and what it captured is gone.
    bool bodyOver = false;
};

namespace {

using Record = ProgramThread::Record;

// The threads started here and not joined yet.
struct ThreadList {
    std::mutex lock;
    std::condition_variable bodyOver;
    std::vector<std::shared_ptr<Record>> threads;
};

ThreadList& threadList()
{
    // Never destroyed: a thread whose end outlasts the bounded wait may still
    // tell it after the global destructors.
    static ThreadList* const list = new ThreadList;
    return *list;
}

struct Launch {
    std::shared_ptr<Record> record;
    std::function<void()> body;
};

void* runBody(void* argument)
{
    const std::unique_ptr<Launch> launch(static_cast<Launch*>(argument));
    // Set here, where no copy of the handle is needed.
    if (!launch->record->name.empty())
        ::pthread_setname_np(::pthread_self(), launch->record->name.c_str());
    launch->body();
    launch->body = nullptr;
    ThreadList& list = threadList();
    {
        const std::lock_guard guard(list.lock);
        launch->record->bodyOver = true;
    }
    list.bodyOver.notify_all();
    return nullptr;
}

// Joins the threads let go that have already left, without waiting for any.
void joinLeftThreads(ThreadList& list)
{
    std::erase_if(list.threads, [](const std::shared_ptr<Record>& thread) {
        return thread->released && thread->bodyOver && ::pthread_tryjoin_np(thread->handle, nullptr) == 0;
    });
}

} // namespace

ProgramThread::~ProgramThread()
{
    Release();
}

ProgramThread& ProgramThread::operator=(ProgramThread&& other) noexcept
{
    if (this != &other) {
        Release();
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

void ProgramThread::Start(const char* name, std::function<void()> body, std::size_t stackBytes)
{
    Release();
    auto record = std::make_shared<Record>();
    if (name)
        // The kernel refuses a name longer than 15 bytes rather than cut it.
        record->name = std::string(name).substr(0, 15);
    auto launch = std::make_unique<Launch>(Launch{record, std::move(body)});
    pthread_attr_t attributes;
    int result = ::pthread_attr_init(&attributes);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "pthread_attr_init");
    if (stackBytes != 0)
        result = ::pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
    ThreadList& list = threadList();
    {
        // Listed before it runs, so that its body's end always finds it.
        const std::lock_guard guard(list.lock);
        joinLeftThreads(list);
        if (result == 0)
            result = ::pthread_create(&record->handle, &attributes, &runBody, launch.get());
        if (result == 0)
            list.threads.push_back(record);
    }
    ::pthread_attr_destroy(&attributes);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "pthread_create");
    launch.release();
    m_thread = std::move(record);
}

bool ProgramThread::IsCurrent() const
{
    return m_thread && ::pthread_equal(m_thread->handle, ::pthread_self()) != 0;
}

void ProgramThread::Join()
{
    if (!m_thread)
        return;
    ::pthread_join(m_thread->handle, nullptr);
    ThreadList& list = threadList();
    const std::lock_guard guard(list.lock);
    std::erase(list.threads, m_thread);
    m_thread.reset();
}

void ProgramThread::Release()
{
    if (!m_thread)
        return;
    ThreadList& list = threadList();
    const std::lock_guard guard(list.lock);
    m_thread->released = true;
    m_thread.reset();
}

std::vector<std::string> awaitProgramThreads(std::chrono::milliseconds bound)
{
    ThreadList& list = threadList();
    std::vector<std::shared_ptr<Record>> over;
    std::vector<std::string> running;
    {
        std::unique_lock guard(list.lock);
        list.bodyOver.wait_for(guard, bound, [&] {
            return std::all_of(list.threads.begin(), list.threads.end(),
                               [](const std::shared_ptr<Record>& thread) { return thread->bodyOver; });
        });
        std::vector<std::shared_ptr<Record>> left;
        for (std::shared_ptr<Record>& thread : list.threads) {
            if (!thread->bodyOver)
                running.push_back(thread->name.empty() ? std::string("thread") : thread->name);
            if (thread->released && thread->bodyOver)
                over.push_back(std::move(thread));
            else
                left.push_back(std::move(thread));
        }
        list.threads.swap(left);
    }
    // A thread whose body is over has only its own end left to run.
    for (const std::shared_ptr<Record>& thread : over)
        ::pthread_join(thread->handle, nullptr);
    return running;
}

} // namespace platform
