#!/usr/bin/env python3
"""Writes the seed blobs of the expr_bytecode fuzz harness into seeds/expr_bytecode/.

Each seed is one byte of flags (bit 0: the blob's numbers are byte-reversed, i.e. big-endian
on this machine) followed by an expression bytecode blob.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "seeds", "expr_bytecode")

OPS = {"neg": 0, "+": 1, "-": 2, "*": 3, "/": 4, "**": 5, "&&": 6, "||": 7, "!": 8, "==": 9, ">": 10,
       "<": 11, ">=": 12, "<=": 13, "!=": 14, "&": 15, "|": 16, "^": 17, "~^": 18, "<<": 19, ">>": 20}


class Blob:
    def __init__(self, inputs, big=False):
        self.inputs, self.big, self.symbols, self.code, self.count = inputs, big, [], b"", 0

    def _e(self):
        return ">" if self.big else "<"

    def sym(self, name):
        self.symbols.append(name)
        return len(self.symbols) - 1

    def _ins(self, opcode, width, count, operands):
        k = {1: 0, 2: 1, 4: 2, 8: 3}[width]
        c = count if 1 <= count <= 3 else 0
        b = bytes([opcode | (k << 3) | (c << 6)])
        if k == 0:
            b += bytes([width])
        if c == 0:
            b += bytes([count])
        self.code += b + operands
        self.count += 1
        return self

    def var(self, *idx):
        return self._ins(6, 1, len(idx), bytes(idx))

    def dbl(self, v):
        return self._ins(2, 8, 1, struct.pack(self._e() + "d", v))

    def flt(self, v):
        return self._ins(2, 4, 1, struct.pack(self._e() + "f", v))

    def sint(self, v):
        return self._ins(4, 2, 1, struct.pack(self._e() + "h", v))

    def uint(self, v):
        return self._ins(5, 4, 1, struct.pack(self._e() + "I", v))

    def op(self, name, n):
        return self._ins(1, 1, n, bytes([OPS[name]]))

    def call(self, name, n):
        if name not in self.symbols:
            self.sym(name)
        return self._ins(0, 1, n, bytes([self.symbols.index(name)]))

    def bytes(self):
        e = self._e()
        out = struct.pack(e + "HH", self.inputs, len(self.symbols))
        for s in self.symbols:
            out += s.encode() + b"\0"
        out += struct.pack(e + "H", self.count) + self.code
        return bytes([1 if self.big else 0]) + out


def seeds():
    yield "sum", Blob(1).var(0).sint(2).op("+", 2)
    yield "big_endian", Blob(2, True).var(0, 1).op("*", 2).dbl(0.5).op("**", 2).flt(3.0).op("-", 2)
    yield "functions", (Blob(3).var(0).call("sin", 1).var(1).call("ln", 1).call("atan2", 2)
                        .var(2).call("vdb", 1).var(0, 1).call("hypot", 2).call("max", 2).op("/", 2))
    yield "conditional", (Blob(2).var(0).dbl(0.0).op(">", 2).var(1).call("sqrt", 1).var(1).op("neg", 1)
                          .call("if", 3).var(0, 1).op("&&", 2).op("||", 2))
    yield "random", (Blob(1).var(0).dbl(0.1).dbl(3).dbl(1).call("gauss", 4).dbl(1).dbl(0.5).dbl(0.1)
                     .call("unif", 3).op("+", 2).dbl(2).dbl(1).call("limit", 2).op("*", 2))
    yield "bits", (Blob(2).var(0).uint(255).op("&", 2).var(1).sint(3).op("<<", 2).op("^", 2)
                   .var(0).sint(-1).op(">>", 2).op("~^", 2).op("!", 1))
    yield "complex_names", (Blob(2).var(0).call("vr", 1).var(1).call("ip", 1).call("pwr", 2).var(0)
                            .call("par", 1).call("acosh", 1).call("fmod", 2).var(1).call("sign", 2))
    yield "list", Blob(4).var(0, 1, 2).var(3).dbl(1e300)
    yield "errors", Blob(1).var(0).op("+", 2)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, blob in seeds():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(blob.bytes())


if __name__ == "__main__":
    main()
