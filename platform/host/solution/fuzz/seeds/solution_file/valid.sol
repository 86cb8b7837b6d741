$begin 'SolutionFile'
	LastVariationID=3
	$begin 'VariationIDs'
		ID('w=\'1mm\'', 1)
		ID('', 3)
	$end 'VariationIDs'
	$begin 'Definitions'
		$begin 'SetupDef1'
			DefaultSol=1
		$end 'SetupDef1'
	$end 'Definitions'
	$begin 'Keys'
		$begin '1;1;0;w=\'1mm\''
			File='DV1_S1_V0.cir'
			$begin 'Cache'
			$end 'Cache'
		$end '1;1;0;w=\'1mm\''
		$begin '-1;x;0;'
		$end '-1;x;0;'
	$end 'Keys'
$end 'SolutionFile'
