#include <cstdio>

int main() {
    std::fputs("starfloe-server: not ready yet\n", stderr);
    return 1;
}
