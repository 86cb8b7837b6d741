// Stands for the host's solution interface (ISolution) and its high-frequency solution
// (HFSolution), whose post-processing version tells reports that results must be
// post-processed again.
#pragma once

class BrevixCommand;

class ISolution {
public:
    virtual ~ISolution() = default;
};

class HFSolution : public ISolution {
public:
    // Results post-processed before the command are out of date.
    void IncrementPostProcessingVersion(BrevixCommand* /*command*/) { ++m_version; }
    int GetPostProcessingVersion() const { return m_version; }

private:
    int m_version = 0;
};
