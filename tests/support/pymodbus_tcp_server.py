"""A Modbus TCP server of pymodbus for the master's tests, run with Debian's Python 3.

Usage: pymodbus_tcp_server.py UNIT REGISTERS COILS

Serves one unit with REGISTERS holding registers and COILS coils from address 0 on
127.0.0.1, on a port the system chooses, and prints that port as the first line of
its standard output. Requests for any other unit are answered as a gateway answers
for a slave that is not there (exception 0B). Runs until terminated.
"""
import asyncio
import sys

from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.server.async_io import ModbusTcpServer


async def serve(unit, registers, coils):
    slave = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [False] * coils),
        hr=ModbusSequentialDataBlock(0, [0] * registers),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={unit: slave}, single=False)
    server = ModbusTcpServer(context, address=("127.0.0.1", 0), ignore_missing_slaves=False)
    task = asyncio.ensure_future(server.serve_forever())
    await server.serving
    print(server.server.sockets[0].getsockname()[1], flush=True)
    await task


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    unit, registers, coils = (int(arg) for arg in sys.argv[1:])
    asyncio.run(serve(unit, registers, coils))


if __name__ == "__main__":
    main()
