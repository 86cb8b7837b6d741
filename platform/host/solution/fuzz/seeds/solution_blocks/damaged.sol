{ 'SolutionFile'
	LastVariationID=2
	{ 'VariationIDs'
		ID('w=\'1mm\'', 1)
		ID('', 2)
	} 'VariationIDs'
	{ 'Definitions'
		{ 'SimSetup1'
			Name='HB1'
			ID=1
			VersionID=3
			SetupType='ProductSetup'
			Solutions(10, 'x')
			DefaultSolution=10
		} 'SimSetup1'
		{ 'SimSetup2'
			Name='DC1'
			ID=2
			VersionID=2
			SetupType='BaseSimSetup'
			Solutions(12)
			DefaultSolution=-1
		} 'SimSetup2'
		{ 'Solution10'
			Name='HB1'
			ID=10
			VersionID=3
			AliasVersion=7
		} 'Solution10'
		{ 'Solution11'
			Name='HB1_alt1'
			ID=11
			VersionID=2
			AliasVersion=-1
		} 'Solution11'
		{ 'Solution12'
			Name='DC1'
			ID=12
			VersionID=2
			AliasVersion=-1
		} 'Solution12'
		{ 'SolutionManagerDefinition'
			NextUniqueID=0
			Setup(1, 'HB1', 0, 3)
			Setup(2, 'DC1', 9, 2)
		} 'SolutionManagerDefinition'
	} 'Definitions'
	{ 'Keys'
		{ '1;10;3;w=\'1mm\''
			VariationKey='w=\'1mm\''
			VersionID=3
			Valid='maybe'
		} '1;10;3;w=\'1mm\''
		{ '1;11;2;w=\'1mm\''
			VariationKey='w=\'1mm\''
			VersionID=2
			Valid=false
		} '1;11;2;w=\'1mm\''
		{ '2;12;2;'
			VariationKey=''
			VersionID=2
			Valid='maybe'
		} '2;12;2;'
		{ '1;99;3;w=\'9mm\''
			VariationKey='w=\'9mm\''
		} '1;99;3;w=\'9mm\''
	} 'Keys'
} 'SolutionFile'
