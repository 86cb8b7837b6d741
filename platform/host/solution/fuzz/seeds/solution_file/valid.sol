{ 'SolutionFile'
	LastVariationID=3
	{ 'VariationIDs'
		ID('w=\'1mm\'', 1)
		ID('', 3)
	} 'VariationIDs'
	{ 'Definitions'
		{ 'SetupDef1'
			DefaultSol=1
		} 'SetupDef1'
	} 'Definitions'
	{ 'Keys'
		{ '1;1;0;w=\'1mm\''
			File='DV1_S1_V0.cir'
			{ 'Cache'
			} 'Cache'
		} '1;1;0;w=\'1mm\''
		{ '-1;x;0;'
		} '-1;x;0;'
	} 'Keys'
} 'SolutionFile'
