$begin 'SolutionFile'
	LastVariationID=1L
	$begin 'VariationIDs'
		ID('', 1L)
	$end 'VariationIDs'
	$begin 'Definitions'
		$begin 'SimSetup1'
			Name='Tr'
			ID=1L
			VersionID=0L
			SetupType='Transient'
			Solutions(2L)
			DefaultSolution=2L
			DefaultSol=2L
		$end 'SimSetup1'
		$begin 'SimSetup3'
			Name='HB1'
			ID=3L
			VersionID=0L
			SetupType='HB1Tone'
			Solutions(4L)
			DefaultSolution=4L
			DefaultSol=4L
		$end 'SimSetup3'
		$begin 'Solution2'
			Name='Tr'
			ID=2L
			VersionID=0L
			AliasVersion=-1L
			AlterName=''
		$end 'Solution2'
		$begin 'Solution4'
			Name='HB1'
			ID=4L
			VersionID=0L
			AliasVersion=-1L
			AlterName=''
		$end 'Solution4'
		$begin 'SolutionManagerDefinition'
			NextUniqueID=4L
			Setup(1L, 'Tr', 0, 0L)
			Setup(3L, 'HB1', 0, 0L)
		$end 'SolutionManagerDefinition'
	$end 'Definitions'
	$begin 'Keys'
	$end 'Keys'
$end 'SolutionFile'
