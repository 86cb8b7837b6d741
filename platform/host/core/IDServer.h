// Stands for the host's id server (BrevixIDServer) and its invalid id: increasing numeric
// ids for the objects of a design, set back when a project is read so stored ids come again.
#pragma once

#include "platform/host/core/Block.h"

namespace id {
inline constexpr long invalidID = -1;
}  // namespace id

// The face of an id server that other objects are handed.
class IIDServer {
public:
    virtual ~IIDServer() = default;
    virtual long FetchNextUniqueID() const = 0;
    virtual long NewUniqueID() = 0;
};

class BrevixIDServer : public IIDServer {
public:
    // The id the next NewUniqueID hands out (nothing is taken).
    long FetchNextUniqueID() const override { return m_last + 1; }
    // Takes the next id.
    long NewUniqueID() override;
    // Sets the server from a block whose long item "NextUniqueID" is the last id handed
    // out, so the one after it comes next; false (server unchanged) without a usable item.
    bool ResetNextUniqueID(const io::CBlock& block);

private:
    long m_last = 0;
};
