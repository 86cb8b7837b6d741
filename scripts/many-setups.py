#!/usr/bin/env python3
"""Designs of many analysis setups: writes a project with N setups and, with --measure,
opens it with its designs read by the module and saves it to another file through
`tarvic-host design` (a script of one "save PATH" step), printing the time, the peak memory and their
ratio to the file size.

    python3 scripts/many-setups.py OUT.tvproj 5000
    python3 scripts/many-setups.py --measure build/bin/tarvic-host 5000 10000 20000

The setups take turns among a linear network analysis with a frequency sweep, a DC
analysis with a swept variable and a transient analysis, each with a name of its own.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HEAD = """{ 'TarvicProject'
\tFileVersion='1.0'
\tProduct='Tarvic'
\t{ 'Design'
\t\tName='Many'
\t\tSParamCircuitDef=false
\t\tIntegrationMethod='Fourier Integration'
\t\tDynLinkOutputVars=false
\t\t{ 'SimSetups'
"""

TAIL = """\t\t} 'SimSetups'
\t\t{ 'Circuit'
\t\t\tName='Many'
\t\t\t{ 'Component'
\t\t\t\tID='Port1'
\t\t\t\tPin('n1', Net='in')
\t\t\t\t{ 'Properties'
\t\t\t\t\tProp('pnum', 'Text', '1', Flags=2)
\t\t\t\t\tProp('rz', 'Value', '50', Flags=2, Units='ohm')
\t\t\t\t} 'Properties'
\t\t\t} 'Component'
\t\t} 'Circuit'
\t\tportmgr('Port1')
\t} 'Design'
} 'TarvicProject'
"""

KINDS = [
    # a linear network analysis over a frequency sweep
    """\t\t\t{{ 'SimSetup'
\t\t\t\tDataBlockID=16
\t\t\t\tName='Linear{i}'
\t\t\t\tLinearFrequencyData(false, 0.001, true, 'Port1')
\t\t\t\t{{ 'Sweeps'
\t\t\t\t\t{{ 'Sweep'
\t\t\t\t\t\tVariable='F'
\t\t\t\t\t\tData='LINC 1GHz {f}GHz 91'
\t\t\t\t\t}} 'Sweep'
\t\t\t\t}} 'Sweeps'
\t\t\t}} 'SimSetup'
""",
    # a DC analysis with a swept variable
    """\t\t\t{{ 'SimSetup'
\t\t\t\tDataBlockID=15u
\t\t\t\tName='Bias{i}'
\t\t\t\t{{ 'SweepDefinition'
\t\t\t\t\tVariable='vdd'
\t\t\t\t\tData='LIN 0 {f} 0.5'
\t\t\t\t\tOffsetF1=false
\t\t\t\t\tSynchronize=0
\t\t\t\t}} 'SweepDefinition'
\t\t\t}} 'SimSetup'
""",
    # a transient analysis
    """\t\t\t{{ 'SimSetup'
\t\t\t\tDataBlockID=10u
\t\t\t\tName='Transient{i}'
\t\t\t\tAnalysisEnabled=1
\t\t\t\tTransientData('0.1ns', '{f}ns')
\t\t\t}} 'SimSetup'
""",
]


def project_text(count):
    parts = [HEAD]
    for i in range(count):
        parts.append(KINDS[i % len(KINDS)].format(i=i, f=2 + i % 17))
    parts.append(TAIL)
    return "".join(parts)


def peak_and_time(command):
    """Runs `command` under /usr/bin/time -v: (exit code, seconds, peak RSS in kB)."""
    done = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
    clock = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", done.stderr)
    seconds = int(clock.group(1) or 0) * 3600 + int(clock.group(2)) * 60 + float(clock.group(3))
    return done.returncode, seconds, peak


def measure(host, counts):
    with tempfile.TemporaryDirectory() as work:
        nothing = os.path.join(work, "nothing.txt")
        with open(nothing, "w", encoding="utf-8") as f:
            f.write("")
        code, _, base = peak_and_time([host, "design", os.path.join(work, "none.tvproj"), nothing])
        if code != 0:
            sys.exit("tarvic-host design on a new project failed")
        print(f"baseline (module loaded, nothing opened): peak {base * 1024 / 1e6:.1f} MB")
        print("setups   file MB   open+save s   peak MB   above baseline MB   peak/file   above/file")
        for count in counts:
            source = os.path.join(work, f"many{count}.tvproj")
            saved = os.path.join(work, f"many{count}.saved.tvproj")
            with open(source, "w", encoding="utf-8") as f:
                f.write(project_text(count))
            size = os.path.getsize(source)
            script = os.path.join(work, f"save{count}.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write(f"save {saved}\n")
            code, seconds, peak = peak_and_time([host, "design", source, script])
            if code != 0:
                sys.exit(f"tarvic-host save of {count} setups failed")
            mb = size / 1e6
            above = (peak - base) * 1024 / 1e6
            print(f"{count:6d}   {mb:7.2f}   {seconds:11.2f}   {peak * 1024 / 1e6:7.1f}   {above:17.1f}"
                  f"   {peak * 1024 / size:9.1f}   {above / mb:10.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--measure", metavar="HOST", help="tarvic-host to open and save each project with")
    parser.add_argument("args", nargs="+", help="OUT COUNT, or with --measure the counts")
    a = parser.parse_args()
    if a.measure:
        measure(a.measure, [int(c) for c in a.args])
        return
    if len(a.args) != 2:
        parser.error("give OUT and COUNT")
    with open(a.args[0], "w", encoding="utf-8") as f:
        f.write(project_text(int(a.args[1])))


if __name__ == "__main__":
    main()
