#!/usr/bin/env bash
# A design's reports are kept with the project: a "DesignReports" block (reports of the
# design's instances with their point sets, traces, components and items of traces the host
# does not know) reads and saves back the same; reports of no instance and blocks of no
# design are told and kept as read; saving again changes nothing.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

printf 'new-design Amp\nsave\n' > build.txt
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "project made" test $? -eq 0

report() {  # instance id, instance name, trace items
    cat <<R
	{ 'Report'
		InstanceID=$1
		InstanceName='$2'
		{ 'Report2D'
			hasWindowBeenOpened=0
			ReportType=0
			DisplayType=5
			Title='test title'
			Domain=3
			{ 'PointSet'
				Solution=3L
				{ 'SolutionPointSet'
					Version=2L
					{ 'SimValueContext'
						Context(3, 0, 2, 0, 1.0, 1.0)
					} 'SimValueContext'
					{ 'Subsweep'
						Name='F'
						Sweep='F'
						Values(1000000000.0, 2000000000.0)
					} 'Subsweep'
				} 'SolutionPointSet'
			} 'PointSet'
			{ 'Trace'
				Id=1L
				Flag=1
				PointSet=0
				Dimension=2
				Class='EyeTrace2D'
				{ 'TraceData'
					Name='S(Port1,Port1)'
					Reuse=true
					Dirty=true
					{ 'TraceComponent'
						Name='F1'
						Page=0
						FuncID=0
						Flag=false
						UnitType=90
					} 'TraceComponent'
					{ 'TraceComponent'
						Name='S(Port1,Port1)'
						Page=0
						FuncID=0
						Flag=false
						UnitType=90
					} 'TraceComponent'
					$3
				} 'TraceData'
			} 'Trace'
		} 'Report2D'
	} 'Report'
R
}
{
    sed '$d' p.tvproj
    printf "\t{ 'DesignReports'\n\t\tDesign='Amp'\n"
    report 1 Amp 'EyeSettings(3, 0.5)' | sed 's/^/\t/'
    report 7 Other 'FoldOver=1' | sed 's/^/\t/'
    printf "\t} 'DesignReports'\n\t{ 'DesignReports'\n\t\tDesign='Gone'\n\t} 'DesignReports'\n"
    echo "} 'TarvicProject'"
} > q.tvproj
printf 'save\n' > save.txt
cp q.tvproj r.tvproj
"$host" design r.tvproj save.txt > out2.txt 2>> err.txt
check "saved" test $? -eq 0
check "a report of no instance told" grep -qF "warning: report of design 'Amp' kept unread: no instance 'Other'" out2.txt
check "the reports of no design told" grep -qF "warning: reports of no design 'Gone' kept unread" out2.txt
check "the placed report kept" grep -qF "EyeSettings(3, 0.5)" r.tvproj
check "its trace class kept" grep -qF "Class='EyeTrace2D'" r.tvproj
check "its point set's solution kept" grep -qF "Solution=3L" r.tvproj
check "the unplaced report kept" grep -qF "FoldOver=1" r.tvproj
check "the block of no design kept" grep -qF "Design='Gone'" r.tvproj
check "one block per design" test "$(grep -c "{ 'DesignReports'" r.tvproj)" -eq 2
cp r.tvproj s.tvproj
"$host" design s.tvproj save.txt > /dev/null 2>> err.txt
check "saving again changes nothing" cmp -s r.tvproj s.tvproj
check "no assertion" test ! -s err.txt
finish
