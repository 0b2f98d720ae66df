// Prints one line. A Wine without its 32-bit part exits 0 without running a 32-bit program,
// so the tests of the 32-bit build read this line to know whether they can run at all.
#include <cstdio>

int main() {
    std::puts("32-bit Windows programs run");
}
