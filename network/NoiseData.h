// Noise parameters of a two-port network solution over frequency: minimum noise figure,
// optimum source reflection (magnitude and angle) and equivalent noise resistance.
#pragma once

#include <map>

#include "network/NetworkBlockIO.h"

class CNoiseDataSolution;

// One frequency record of noise parameters.
class CNoiseData {
public:
    CNoiseData(CNoiseDataSolution* owner, double frequency);
    CNoiseData();
    virtual ~CNoiseData();

    virtual double GetFrequency() const { return m_Frequency; }
    // Reads "Frequency", "Fmin", "GoptMag", "GoptAng" and "Rn"; a missing key keeps its value. Always 0.
    virtual io::ReadError Read(const io::CBlock& block);
    // Writes the five named doubles. Always true.
    virtual bool Write(io::CBlock& block);
    virtual bool SetValues(double fmin, double goptMag, double goptAng, double rn);
    virtual void GetValues(double& fmin, double& goptMag, double& goptAng, double& rn) const;

    // Copies the frequency and the four values; the owner stays.
    void Assign(const CNoiseData& other);
    CNoiseDataSolution* GetOwner() const { return m_Owner; }

private:
    CNoiseDataSolution* m_Owner = nullptr;
    double m_Frequency = 0.0;
    double m_Fmin = 0.0;
    double m_GoptMag = 0.0;
    double m_GoptAng = 0.0;
    double m_Rn = 0.0;
};

// The noise records of a network solution, keyed by frequency.
class CNoiseDataSolution {
public:
    enum NoiseSolutionType : int { kNoiseResistance = 0, kNoiseFigure = 1 };
    static const wchar_t* const kNoiseSolutionTypeWords[2];

    CNoiseDataSolution();
    CNoiseDataSolution(const CNoiseDataSolution& other);
    CNoiseDataSolution& operator=(const CNoiseDataSolution&) = delete;
    virtual ~CNoiseDataSolution();

    // Stores a copy of record at its frequency; an already stored record there is returned unchanged.
    virtual CNoiseData* AddNoiseData(const CNoiseData* record);
    virtual CNoiseData* GetOrCreateNoiseData(double frequency);
    virtual bool RemoveNoiseData(double frequency);
    // 0 read; 1 when a duplicate frequency was dropped; another code stops the read.
    virtual io::ReadError Read(const io::CBlock& block);
    virtual bool Write(io::CBlock& block, bool unused = false);

    void Assign(const CNoiseDataSolution& other);
    CNoiseData* GetNoiseData(double frequency) const;
    void ClearNoiseData();

    int GetNoiseSolutionType() const { return m_NoiseSolutionType; }
    void SetNoiseSolutionType(int type) { m_NoiseSolutionType = type; }
    const std::map<double, CNoiseData*>& Records() const { return m_Records; }

private:
    int m_NoiseSolutionType = kNoiseResistance;
    std::map<double, CNoiseData*> m_Records;
};
