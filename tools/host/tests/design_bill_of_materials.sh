#!/usr/bin/env bash
# The bill of materials through the design's menu (55545): the components of a design and of
# its sub-design, grouped by definition, saved as a spreadsheet file and as fixed-width text;
# the format options show a property column and keep it for the next bill.
set -u
host="$1"
. "$(cd "$(dirname "$0")" && pwd)/lib/check.sh"
enter_work_dir

cat > build.txt <<'S'
new-design Top
new-design Sub
sub-design Sub Top
schematic-place Top T1 tline
schematic-place Top Sub tline
schematic-place Sub U1 tline
schematic-place Sub V1 vdc
design-command Top 55545 'click 1260; click 1' 'dialog 30110: text 1152=bom; select 1136=Spreadsheet File (*.csv); click 1'
design-command Top 55545 'click 1260; click 1' 'dialog 30110: text 1152=bom.txt; click 1'
S
"$host" design p.tvproj build.txt > out.txt 2> err.txt
check "script runs" test $? -eq 0
check "bill of materials shown" grep -q "dialog 680" out.txt
check "spreadsheet layout" cmp -s bom.csv <(printf 'tline,,2,T1;U1\r\nvdc,,1,V1\r\n')
check "fixed-width layout" cmp -s bom.txt <(printf '%-15s%-30s%-6s%-25s\r\n' tline '' 2 'T1;U1' vdc '' 1 V1)
finish
