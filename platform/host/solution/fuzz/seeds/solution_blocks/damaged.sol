$begin 'SolutionFile'
	LastVariationID=2
	$begin 'VariationIDs'
		ID('w=\'1mm\'', 1)
		ID('', 2)
	$end 'VariationIDs'
	$begin 'Definitions'
		$begin 'SimSetup1'
			Name='HB1'
			ID=1
			VersionID=3
			SetupType='ProductSetup'
			Solutions(10, 'x')
			DefaultSolution=10
		$end 'SimSetup1'
		$begin 'SimSetup2'
			Name='DC1'
			ID=2
			VersionID=2
			SetupType='BaseSimSetup'
			Solutions(12)
			DefaultSolution=-1
		$end 'SimSetup2'
		$begin 'Solution10'
			Name='HB1'
			ID=10
			VersionID=3
			AliasVersion=7
		$end 'Solution10'
		$begin 'Solution11'
			Name='HB1_alt1'
			ID=11
			VersionID=2
			AliasVersion=-1
		$end 'Solution11'
		$begin 'Solution12'
			Name='DC1'
			ID=12
			VersionID=2
			AliasVersion=-1
		$end 'Solution12'
		$begin 'SolutionManagerDefinition'
			NextUniqueID=0
			Setup(1, 'HB1', 0, 3)
			Setup(2, 'DC1', 9, 2)
		$end 'SolutionManagerDefinition'
	$end 'Definitions'
	$begin 'Keys'
		$begin '1;10;3;w=\'1mm\''
			VariationKey='w=\'1mm\''
			VersionID=3
			Valid='maybe'
		$end '1;10;3;w=\'1mm\''
		$begin '1;11;2;w=\'1mm\''
			VariationKey='w=\'1mm\''
			VersionID=2
			Valid=false
		$end '1;11;2;w=\'1mm\''
		$begin '2;12;2;'
			VariationKey=''
			VersionID=2
			Valid='maybe'
		$end '2;12;2;'
		$begin '1;99;3;w=\'9mm\''
			VariationKey='w=\'9mm\''
		$end '1;99;3;w=\'9mm\''
	$end 'Keys'
$end 'SolutionFile'
