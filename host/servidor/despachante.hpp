#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quintabel {

// The loopback server's stand-in for the window's UI thread: every task runs
// on one thread, one after another, in the order it was queued.
class Despachante {
 public:
  Despachante();
  ~Despachante();  // runs what is still queued, then stops the thread
  Despachante(const Despachante&) = delete;
  Despachante& operator=(const Despachante&) = delete;

  void enfileirar(std::function<void()> tarefa);

 private:
  void laco();

  std::mutex mutex_;
  std::condition_variable sinal_;
  std::deque<std::function<void()>> fila_;
  bool parar_ = false;
  std::thread thread_;
};

}  // namespace quintabel
