// The output file's writing thread.
#include "generation/background_writer.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct BackgroundWriter {
  int fd = -1;
  std::mutex mutex;
  std::condition_variable changed;
  const char* bytes = nullptr;  // the block in flight, until it is written
  size_t count = 0;
  int status = 0;  // the outcome of the last block written
  bool stop = false;
  std::thread thread;
};

int WriteAll(int fd, const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

namespace {

void Run(BackgroundWriter& w) {
  std::unique_lock<std::mutex> lock(w.mutex);
  for (;;) {
    w.changed.wait(lock, [&] { return w.bytes != nullptr || w.stop; });
    if (w.bytes == nullptr) return;
    const char* bytes = w.bytes;
    const size_t count = w.count;
    lock.unlock();
    const int status = WriteAll(w.fd, bytes, count);
    lock.lock();
    w.status = status;
    w.bytes = nullptr;
    w.changed.notify_all();
  }
}

// Waits for the block in flight; returns its outcome. The lock is held.
int TakeOutcome(BackgroundWriter& w, std::unique_lock<std::mutex>& lock) {
  w.changed.wait(lock, [&] { return w.bytes == nullptr; });
  const int status = w.status;
  w.status = 0;
  return status;
}

}  // namespace

void BackgroundWriterStop::operator()(BackgroundWriter* w) const {
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    w->stop = true;
  }
  w->changed.notify_all();
  w->thread.join();
  delete w;
}

BackgroundWriterHandle StartBackgroundWriter(int fd) {
  auto* w = new BackgroundWriter;
  w->fd = fd;
  // The new thread starts with the signal mask of this one: everything the
  // program handles by a flag or the watchdog is blocked for it, so that
  // those signals reach the thread that looks at the flags.
  sigset_t blocked, previous;
  sigfillset(&blocked);
  for (int s : {SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, s);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    w->thread = std::thread(Run, std::ref(*w));
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    delete w;
    return BackgroundWriterHandle();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return BackgroundWriterHandle(w);
}

int BackgroundSend(BackgroundWriter& w, const char* bytes, size_t count) {
  std::unique_lock<std::mutex> lock(w.mutex);
  const int status = TakeOutcome(w, lock);
  w.bytes = bytes;
  w.count = count;
  lock.unlock();
  w.changed.notify_all();
  return status;
}

int BackgroundWait(BackgroundWriter& w) {
  std::unique_lock<std::mutex> lock(w.mutex);
  return TakeOutcome(w, lock);
}
