// Network quantity kinds: the codes through which data points give and set values.
#pragma once

enum NetworkQuantityKind : int {
    kNQ_S = 1,
    kNQ_Y = 2,
    kNQ_Z = 4,
    kNQ_PortImpedance = 8,
    kNQ_Gamma = 16,
    kNQ_VSWR = 32,
    kNQ_TMatrix = 512,
    kNQ_PMatrix = 1024,
    kNQ_TerminalS = 2048,
    kNQ_TerminalY = 4096,
    kNQ_TerminalZ = 8192,
    kNQ_TerminalPortImpedance = 0x4000,
    kNQ_TerminalGamma = 0x8000,
    kNQ_PortReal1 = 0x10000,
    kNQ_PortReal2 = 0x20000,
};
