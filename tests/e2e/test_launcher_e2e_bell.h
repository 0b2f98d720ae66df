#pragma once
// Hears the X server's bell: the keyboard extension tells every client that asks for it
// each time any client rings. Kept apart because Xlib's macros clash with Qt and GTest.

namespace bw::e2e {

class BellListener {
  public:
    BellListener();  // counts the bells rung from this moment on
    ~BellListener();
    BellListener(const BellListener&) = delete;
    BellListener& operator=(const BellListener&) = delete;

    int Rings();

  private:
    void* display_;
    int xkbEvent_ = 0;
    int rings_ = 0;
};

}  // namespace bw::e2e
