#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace testsupport {

/// A socket bound to a free port of 127.0.0.1 (not yet listening); `port` gets the port.
inline int BindLoopback(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    EXPECT_EQ(::bind(fd, raw, size), 0);
    EXPECT_EQ(::getsockname(fd, raw, &size), 0);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace testsupport
