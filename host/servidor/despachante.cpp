/*
 * One thread takes tasks from a queue guarded by a mutex and runs them in order.
 */
#include "despachante.hpp"

namespace quintabel {

// thread_ is declared last, so the members laco uses exist before it starts.
Despachante::Despachante() : thread_([this] { laco(); }) {}

Despachante::~Despachante() {
  {
    const std::lock_guard trava(mutex_);
    parar_ = true;
  }
  sinal_.notify_one();
  thread_.join();
}

void Despachante::enfileirar(std::function<void()> tarefa) {
  {
    const std::lock_guard trava(mutex_);
    fila_.push_back(std::move(tarefa));
  }
  sinal_.notify_one();
}

void Despachante::laco() {
  for (;;) {
    std::function<void()> tarefa;
    {
      std::unique_lock trava(mutex_);
      sinal_.wait(trava, [this] { return parar_ || !fila_.empty(); });
      // Stopping ends the loop only once the queue is empty.
      if (fila_.empty()) return;
      tarefa = std::move(fila_.front());
      fila_.pop_front();
    }
    // Runs unlocked, so a task may queue others.
    tarefa();
  }
}

}  // namespace quintabel
