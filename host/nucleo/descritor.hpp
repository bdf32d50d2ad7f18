#pragma once

#include <unistd.h>

namespace quintabel {

// Owns a file descriptor and closes it when it goes out of scope.
class Descritor {
 public:
  explicit Descritor(int fd = -1) : fd_(fd) {}
  ~Descritor() { fechar(); }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  Descritor(Descritor&& outro) noexcept : fd_(outro.fd_) { outro.fd_ = -1; }
  Descritor& operator=(Descritor&& outro) noexcept {
    if (this != &outro) {
      fechar();
      fd_ = outro.fd_;
      outro.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valido() const { return fd_ >= 0; }
  // Closes now; answers close's result, which a writer must check.
  int fechar() {
    const int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

}  // namespace quintabel
