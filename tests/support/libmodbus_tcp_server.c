/* A Modbus TCP server of libmodbus for the master's tests.
 *
 * Usage: libmodbus_tcp_server REGISTERS COILS
 *
 * Serves REGISTERS holding registers and COILS coils from address 0, for any unit id, on
 * 127.0.0.1 on a port the system chooses, and prints that port as the first line of its standard
 * output. Every connection is served as its requests come, so a test can look at the registers and
 * coils through a connection of its own while the program works through another. Runs until
 * terminated. */
#include <modbus.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: libmodbus_tcp_server REGISTERS COILS\n");
        return 2;
    }
    const int registers = atoi(argv[1]);
    const int coils = atoi(argv[2]);
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    modbus_mapping_t* mapping = modbus_mapping_new(coils, 0, registers, 0);
    if (ctx == NULL || mapping == NULL) {
        fprintf(stderr, "libmodbus_tcp_server: %s\n", modbus_strerror(errno));
        return 1;
    }
    const int server = modbus_tcp_listen(ctx, 8);
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    if (server < 0 || getsockname(server, (struct sockaddr*)&address, &length) != 0) {
        fprintf(stderr, "libmodbus_tcp_server: %s\n", modbus_strerror(errno));
        return 1;
    }
    printf("%d\n", ntohs(address.sin_port));
    fflush(stdout);

    fd_set connections;
    FD_ZERO(&connections);
    FD_SET(server, &connections);
    int highest = server;
    uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        fd_set ready = connections;
        if (select(highest + 1, &ready, NULL, NULL, NULL) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        for (int fd = 0; fd <= highest; ++fd) {
            if (!FD_ISSET(fd, &ready))
                continue;
            if (fd == server) {
                const int connection = accept(server, NULL, NULL);
                if (connection >= 0) {
                    FD_SET(connection, &connections);
                    if (connection > highest)
                        highest = connection;
                }
                continue;
            }
            modbus_set_socket(ctx, fd);
            const int count = modbus_receive(ctx, request);
            if (count > 0) {
                modbus_reply(ctx, request, count, mapping);
            } else if (count < 0) {
                close(fd);
                FD_CLR(fd, &connections);
            }
        }
    }
}
