// The reference of the whole-process row of bench_cli: a plain libmodbus
// program that reads what `rigset-cli params show` reads of a device (the
// probe, input register 0, then the parameter blocks) and prints the values.
//
//   bench_cli_plain_read IP PORT START:COUNT...

#include <modbus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s IP PORT START:COUNT...\n", argv[0]);
        return 2;
    }
    modbus_t* ctx = modbus_new_tcp(argv[1], std::atoi(argv[2]));
    if (ctx == nullptr || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "connect: %s\n", modbus_strerror(errno));
        return 1;
    }
    std::uint16_t probe = 0;
    int status = modbus_read_input_registers(ctx, 0, 1, &probe) == 1 ? 0 : 1;
    for (int i = 3; i < argc && status == 0; ++i) {
        int start = 0;
        int count = 0;
        if (std::sscanf(argv[i], "%d:%d", &start, &count) != 2 || count <= 0 || count > 125) {
            status = 2;
            break;
        }
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        if (modbus_read_registers(ctx, start, count, values.data()) != count) {
            std::fprintf(stderr, "read %d: %s\n", start, modbus_strerror(errno));
            status = 1;
            break;
        }
        for (int k = 0; k < count; ++k) std::printf("%d %u\n", start + k, values[static_cast<std::size_t>(k)]);
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return status;
}
